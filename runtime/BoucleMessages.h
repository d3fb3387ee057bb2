// The application's message loop, as the services need it.
//
// Every active service performs one step per turn of the loop, before the loop handles its next
// message, and every service is made inactive when the loop ends, whether it ends normally or by an
// exception. The application classes derive from `TCustomBoucleMessages` and give the messages; the
// loop itself is here so that the contract holds whatever the event source.
#pragma once

// The message loop of an application. Main thread only.
class TCustomBoucleMessages {
 public:
  TCustomBoucleMessages() = default;
  TCustomBoucleMessages(const TCustomBoucleMessages&) = delete;
  TCustomBoucleMessages& operator=(const TCustomBoucleMessages&) = delete;
  virtual ~TCustomBoucleMessages() = default;

  // Until Terminee: TServicesApplication::ExecuterTousServices, then TraiterMessage. At the end,
  // TServicesApplication::DesactiverTousServices; an exception from a message goes on after it.
  void BoucleDeMessages();

 protected:
  // True when the loop must end (the application was asked to quit).
  virtual bool Terminee() = 0;
  // Waits for the next message and handles it.
  virtual void TraiterMessage() = 0;
};
