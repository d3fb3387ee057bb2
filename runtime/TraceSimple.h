// Trace files: lines of text appended one at a time, each with the date and time.
//
// The file is opened, appended to and closed for every line, so that a trace survives a crash and
// can be read or moved while the server runs. Each line is appended in one write: several servers
// of one machine tracing into one file never mix their lines, and a full disk never leaves half of
// one. A trace never throws: a line that cannot be written is lost, which the process says once on
// standard error (again after lines were written again), not once per line. Anything but a regular
// file in place of the trace file (a FIFO, a device) is refused, never waited on.
//
// The server's own trace, "KyServeur.Trace", lives in the traces folder of
// platform/Emplacements.h (not beside the executable, which a packaged program cannot write).
//
// A trace file never grows without bound: past a size (`DefinirTailleMaximaleTraces`, 10 MB by
// default) it is turned into "<file>.1" and a new one begun, three old files kept, the one that
// holds the process's first lines kept aside as "<file>.debut" when its turn to go comes
// (platform/RotationFichier.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr char NomFichierTraceServeur[] = "KyServeur.Trace";
// The line the server adds to its trace after a save or a copy asked by signal, for programs that
// follow the trace (its French lines are for people): this prefix, then "enregistrement" or "copie",
// a space, 1 when made or 0 when it failed.
inline constexpr char PrefixeTraceSignal[] = "signal base ";
// The size past which every trace file of the process is turned, and the old files kept.
inline constexpr int64_t TailleMaximaleTracesParDefaut = 10 * 1024 * 1024;
inline constexpr int TracesConservees = 3;

// Sets the size past which the trace files are turned (0: never), from the next line on.
void DefinirTailleMaximaleTraces(int64_t Octets);
int64_t TailleMaximaleTraces();

// The traces folder + "KyServeur.Trace".
std::string CheminTraceServeur();

// One trace file with a level: messages at or below the level are written; level 0 is off.
// A trace is made with new: the unit frees every trace still alive when it ends, so an owner frees
// its trace before then or leaves it to the unit.
class TTraceSimple {
 public:
  // A trace at level 0. Announcer writes "Création de la trace ..." at once.
  TTraceSimple(std::string Nom, std::string CheminFichier, bool Horodatee, int32_t Valeur, bool Annoncer);
  TTraceSimple(const TTraceSimple&) = delete;
  TTraceSimple& operator=(const TTraceSimple&) = delete;
  // Switches the trace off ("Trace désactivée." when it was on) and leaves the unit's list.
  ~TTraceSimple();

  // When the level changes: sets it and writes "Trace activée (<level>)." (also for level 0).
  void Activer(int32_t Niveau);
  // When the level is not 0: sets it to 0 and writes "Trace désactivée.".
  void Desactiver();
  // Writes the message when the trace is on and its level is at least Niveau.
  void Tracer(std::string_view Message, int32_t Niveau);
  // Writes the message whatever the level: "dd/mm/yyyy hh:nn:ss : " when timestamped, the
  // indentation's spaces, the message, CR LF.
  void Ecrire(std::string_view Message);

  const std::string& Nom() const { return FNom; }
  const std::string& CheminFichier() const { return FCheminFichier; }
  int32_t Valeur() const { return FValeur; }
  int32_t Niveau() const { return FNiveau; }
  bool Horodatee() const { return FHorodatee; }
  // Spaces put before each message; 0 at creation.
  int32_t Indentation() const { return FIndentation; }
  void SetIndentation(int32_t Indentation) { FIndentation = Indentation; }

 private:
  std::string FNom;
  std::string FCheminFichier;
  int32_t FValeur;
  int32_t FNiveau = 0;
  int32_t FIndentation = 0;
  bool FHorodatee;
};

void InitialiserUniteTraceSimple();
// Frees every trace still alive.
void FinaliserUniteTraceSimple();
