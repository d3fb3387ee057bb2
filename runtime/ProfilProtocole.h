// The protocol profile: every value of the wire and of the coded texts that each implementation of
// the product chooses for itself, chosen once here so that the server, the stand-in controller and
// the test client agree byte for byte.
//
// Constants only: the network and users layers and the tools build their texts and answers from
// them. Changing a value breaks every peer built from an older one, and the scrambler and generator
// values also every scrambled command line and coded password already stored.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------------------------------------------
// Key texts of the login exchange. Each is Debut + the pieces in the order given, each piece followed
// by SeparateurCleTexte. The separators are control characters that no login, code or password can
// hold, so two different lists of pieces never give the same text. Passwords go in upper-cased (the
// users base compares them so); codes and logins go as typed.

inline constexpr char SeparateurCleTexte = '\x1F';
// The identification request (16 scatter positions): code (3), login (30).
inline constexpr char DebutCleIdentification[] = "\x1E" "KyIdentification" "\x1E";
// The identification and authentication answers of the controller (the 16-byte challenge, then the
// session key): code, password, login, second password.
inline constexpr char DebutCleReponse[] = "\x1E" "KyReponse" "\x1E";
// The authentication request (the 32 scattered bytes and 16 random ones): code, password, login,
// second password.
inline constexpr char DebutCleAuthentification[] = "\x1E" "KyAuthentification" "\x1E";

// The session key: the 16 bytes of the authentication answer as 32 upper-case hexadecimal characters,
// high nibble first, is the key text of both cipher settings of the connection.
inline constexpr int TailleCleSession = 16;
inline constexpr int TailleTexteCleSession = 2 * TailleCleSession;

// The users base's no-password marker: 12 characters that cannot be typed at a keyboard.
inline constexpr char MarqueurSansMotDePasse[] = "\x01\x02\x03\x04\x05\x06\x07\x08\x0E\x0F\x10\x11";
static_assert(sizeof(MarqueurSansMotDePasse) == 12 + 1);

// ---------------------------------------------------------------------------------------------------
// What the controller writes in the bytes the answers leave open. Every byte not given a meaning is
// OctetInutilise; a refusal is padded to the size of a success so that its size tells nothing.

inline constexpr uint8_t OctetInutilise = 0;
// The 16-byte challenge enciphered: a cipher body of 16 + 40 bytes.
inline constexpr int TailleDefiIdentification = 16;
inline constexpr int TailleCorpsDefiIdentification = TailleDefiIdentification + 40;
// CM_REPONDRE_IDENTIFICATION: code (4), extended identifier at 32, status at 36, the enciphered
// challenge from 37, then 2 unused bytes.
inline constexpr int TailleReponseIdentification = 37 + TailleCorpsDefiIdentification + 2;
// CM_REPONDRE_AUTHENTIFICATION: status at 0, session key at 33..48, length at 52, the enciphered
// session key from 56.
inline constexpr int TailleCorpsCleSession = TailleCleSession + 40;
inline constexpr int TailleReponseAuthentification = 56 + TailleCorpsCleSession;
// A refused authentication (status 3) tells when the controller checks the user's password again:
// at 1 the seconds to wait (Int32; 0: at once), at 5 whether this password came too early and was
// not checked (1) or was checked and is wrong (0). A peer reads a wait above a day as none told.
inline constexpr int DebutAttenteRefusAuthentification = 1;
inline constexpr int OctetNonVerifieRefusAuthentification = 5;
inline constexpr int32_t AttenteRefusMaximaleS = 86400;
// The bodies the client sends: 16 scatter positions, then 32 scattered + 16 random bytes.
inline constexpr int TailleCorpsDemandeIdentification = 16 + 40;
inline constexpr int TailleCorpsDemandeAuthentification = 48 + 40;

// ---------------------------------------------------------------------------------------------------
// Where the controller and the data server are found.

inline constexpr char NomApplicationControleur[] = "Ky";
inline constexpr char PortUdpControleurParDefaut[] = "49200";
inline constexpr char PortTcpControleurParDefaut[] = "49300";
inline constexpr char AdresseIpControleurParDefaut[] = "127.0.0.1";
// The data server's application name (at most 10 characters) and the UDP port on which it answers
// presence requests.
inline constexpr char NomApplicationServeurDonnees[] = "KyServeur";
inline constexpr char PortUdpServeurDonneesParDefaut[] = "49100";
// Where presence requests are broadcast: the setting named below, else the default.
inline constexpr char NomReglageAdresseDiffusionPresence[] = "Adresse Diffusion Presence";
inline constexpr char AdresseDiffusionPresenceParDefaut[] = "255.255.255.255";

// ---------------------------------------------------------------------------------------------------
// The scrambler of the service command line and the text-seeded generator (runtime/Chiffrement).

// The scrambler's constant of 17 hexadecimal characters (the default of the setting "Cle
// Brouillage"), its number of rounds, and the character of round r: 'A' + (7 r + 3) mod 26.
inline constexpr char CleBrouillageParDefaut[] = "5A3C9E17B40F62D8C";
inline constexpr int ToursBrouillage = 8;
inline constexpr int PasCaractereTour = 7;
inline constexpr int DecalageCaractereTour = 3;
static_assert(sizeof(CleBrouillageParDefaut) == 17 + 1);

// The generator's four starting words and the size of its table.
inline constexpr uint16_t DepartFibonacci[4] = {0x5A17, 0xC3E9, 0x2B84, 0x9D6F};
inline constexpr int TailleTableFibonacci = 97;
