// The message codes of the protocol, with the names they are registered and traced under and the
// payload sizes their handlers accept.
//
// A code is unsigned 32-bit: its high half names a family (host records, users base, login,
// streams, exclusive mode, requests...), its low half the message. The names are the system's own,
// byte for byte: "CM_DEMANDER_INFOS_VERSION," has always been stored with its comma, and peers
// and traces show it so. The table below is what each registering component takes its bounds from.
#pragma once

#include <cstdint>
#include <span>

// The largest payload, and the largest frame body, accepted: 10 MiB.
inline constexpr uint32_t TailleMaxMessage = 0xA00000;

// The high half is the code shifted right by 16 bits: 0x40103 gives family 4 and message 0x103,
// while the codes below 0x10000 form family 0. Code 0 is left unused here, and Dispatcher handles
// it apart, before it looks for a row.
inline constexpr uint32_t CM_DEMANDER_PRESENCE = 0x1;
inline constexpr uint32_t CM_SIGNALER_PRESENCE = 0x2;
inline constexpr uint32_t CM_DEMANDER_HOST = 0x3;
inline constexpr uint32_t CM_ENVOYER_HOST = 0x6;
// Codes are written in hexadecimal, so this one is 18 in decimal. The values between 0x6 and 0x12
// have no row, and a lookup of 0x7, for instance, gives null.
inline constexpr uint32_t CM_ENVOYER_MESSAGE = 0x12;
inline constexpr uint32_t CM_DEMANDER_INFOS_UTILISATEURS = 0x10002;
inline constexpr uint32_t CM_ENVOYER_UTILISATEUR = 0x10004;
inline constexpr uint32_t CM_FIN_ENVOI_INFOS_UTILISATEURS = 0x10005;
inline constexpr uint32_t CM_ENVOYER_INFO_CLIENT_CONNECTE = 0x10006;
inline constexpr uint32_t CM_CREER_UTILISATEUR = 0x10008;
inline constexpr uint32_t CM_MODIFIER_UTILISATEUR = 0x10009;
// The low half goes from 0x9 to 0x10, which is 16 and not 10: 0x1000A to 0x1000F belong to no
// message of the table.
inline constexpr uint32_t CM_SUPPRIMER_UTILISATEUR = 0x10010;
inline constexpr uint32_t CM_DEMANDER_LOGIN = 0x40001;
inline constexpr uint32_t CM_ANNULER_LOGIN = 0x40002;
inline constexpr uint32_t CM_REPONDRE_LOGIN = 0x40003;
// The jump of the low half to 0x101 does not leave the family: 0x40101 shifted right by 16 is
// still 4, as for 0x40001.
inline constexpr uint32_t CM_DEMANDER_IDENTIFICATION = 0x40101;
inline constexpr uint32_t CM_REPONDRE_IDENTIFICATION = 0x40102;
inline constexpr uint32_t CM_DEMANDER_AUTHENTIFICATION = 0x40103;
inline constexpr uint32_t CM_REPONDRE_AUTHENTIFICATION = 0x40104;
inline constexpr uint32_t CM_DEMANDER_STREAM = 0x50001;
inline constexpr uint32_t CM_STREAM_PRET = 0x50002;
inline constexpr uint32_t CM_STREAM_REFUSE = 0x50003;
inline constexpr uint32_t CM_DEMANDER_STREAM_SUIVANT = 0x50004;
// EnvoyerMessageReseau compares against this code to send the payload in stored blocks instead of
// deflating it. Its row takes exactly 4108 bytes, so a shorter last block could not be sent as a
// shorter payload.
inline constexpr uint32_t CM_ENVOYER_STREAM = 0x50005;
inline constexpr uint32_t CM_STREAM_BIEN_RECU = 0x50006;
inline constexpr uint32_t CM_DEMANDER_MODE_EXCLUSIF = 0x60001;
inline constexpr uint32_t CM_REPONDRE_DEM_MODE_EXCLUSIF = 0x60002;
inline constexpr uint32_t CM_QUITTER_MODE_EXCLUSIF = 0x60003;
inline constexpr uint32_t CM_REPONDRE_LIB_MODE_EXCLUSIF = 0x60004;
inline constexpr uint32_t CM_MODE_EXCLUSIF_MODIFIE = 0x60005;
inline constexpr uint32_t CM_VERROU_MODE_EXCLUSIF_MODIFIE = 0x60011;
inline constexpr uint32_t CM_ENVOYER_REQUETE = 0x70001;
inline constexpr uint32_t CM_REPONDRE_REQUETE = 0x70002;
// The mixed case is part of the registered name too: the string in the table repeats it, so a
// search through traces that respects case must use this spelling.
inline constexpr uint32_t CM_ENVOYER_OrdreReseau = 0x70003;
inline constexpr uint32_t CM_REPONDRE_OrdreReseau = 0x70004;
inline constexpr uint32_t CM_DEBUT_REQUETE = 0x70010;
inline constexpr uint32_t CM_FIN_REQUETE = 0x70011;
inline constexpr uint32_t CM_SAUVER_STREAM = 0x80001;
inline constexpr uint32_t CM_ENVOYER_ORDRE_MODIF = 0x90001;
inline constexpr uint32_t CM_ENVOYER_ORDRES_MODIFS = 0x90002;
inline constexpr uint32_t CM_ENVOYER_ORDRE_MODIF_UTIL = 0x90003;
inline constexpr uint32_t CM_REPONDRE_ORDRE_UTIL = 0x90004;
// Desactiver sends this code when it is given a reason other than 0, and the common handler for it
// returns false, which ends the reading loop of TraiterTampon. The payload is 16 bytes, no more
// and no less.
inline constexpr uint32_t CM_DECONNEXION = 0xA0001;
inline constexpr uint32_t CM_RECONNEXION = 0xA0002;
inline constexpr uint32_t CM_ENVOYER_TRAITEMENT_LONG = 0xC0001;
inline constexpr uint32_t CM_REPONDRE_TRAITEMENT_LONG = 0xC0002;
inline constexpr uint32_t CM_TRAITEMENT_LONG_MODIFIE = 0xC0003;
inline constexpr uint32_t CM_DEMANDER_PROFILS_SRV = 0xD0001;
inline constexpr uint32_t CM_ENVOYER_PROFIL_SRV = 0xD0002;
inline constexpr uint32_t CM_FIN_ENVOI_PROFILS_SRV = 0xD0003;
inline constexpr uint32_t CM_CREER_PROFIL_SRV = 0xD0004;
inline constexpr uint32_t CM_MODIFIER_PROFIL_SRV = 0xD0005;
inline constexpr uint32_t CM_SUPPRIMER_PROFIL_SRV = 0xD0006;
inline constexpr uint32_t CM_CREER_PROFIL_UTIL = 0xE0001;
inline constexpr uint32_t CM_MODIFIER_PROFIL_UTIL = 0xE0002;
inline constexpr uint32_t CM_SUPPRIMER_PROFIL_UTIL = 0xE0003;
inline constexpr uint32_t CM_ENVOYER_PROFIL_UTIL = 0xE0004;
// This family starts at 2 and skips 3. The values travel between peers, so the gaps must not be
// closed by renumbering.
inline constexpr uint32_t CM_ENVOYER_AFFECTATION_UTIL = 0xF0002;
inline constexpr uint32_t CM_CREER_AFFECTATION_UTIL = 0xF0004;
inline constexpr uint32_t CM_MODIFIER_AFFECTATION_UTIL = 0xF0005;
inline constexpr uint32_t CM_SUPPRIMER_AFFECTATION_UTIL = 0xF0006;
// The high half is 0x10 here, that is family 16. One digit fewer, 0x10001, would fall in family 1
// beside the CM_DEMANDER_INFOS_UTILISATEURS code, so count the digits when adding a value.
inline constexpr uint32_t CM_DEMANDER_INFOS_VERSION = 0x100001;
inline constexpr uint32_t CM_ENVOYER_INFOS_VERSION = 0x100002;
inline constexpr uint32_t CM_DEMANDER_IDENT_CONNEXION = 0x110001;
inline constexpr uint32_t CM_ENVOYER_IDENT_CONNEXION = 0x110002;
inline constexpr uint32_t CM_REQUETE_HTTP_VIDE = 0x120001;
inline constexpr uint32_t CM_REPONSE_HTTP_VIDE = 0x120002;

// One row ties a code to its name and to the payload sizes it may carry. The table is filled by
// hand in the order of these fields: a new constant needs its own row, or TrouverCodeMessage will
// not find it.
struct TypeCodeMessage {
  // The key of the row. No two rows share a code, which lets a search stop at the first match.
  uint32_t Code;
  // Points to a string literal, so it stays valid for the whole run and nobody frees it.
  const char* Nom;  // the registered name, exact
  // Smallest payload in bytes, the message header not counted. Both bounds are inclusive: with 33
  // and 361, as for CM_ENVOYER_HOST, 33 and 361 pass while 32 and 362 do not.
  uint32_t TailleMin;
  // Largest payload in bytes. Equal to TailleMin it fixes an exact size, and with both at 0 the
  // message must come without payload. TailleMaxMessage here leaves the size to the protocol's
  // general limit.
  uint32_t TailleMax;
};

// Every code of the protocol, by increasing code.
inline constexpr TypeCodeMessage CodesMessages[] = {
    {CM_DEMANDER_PRESENCE, "CM_DEMANDER_PRESENCE", 12, 12},
    {CM_SIGNALER_PRESENCE, "CM_SIGNALER_PRESENCE", 0, 0},
    {CM_DEMANDER_HOST, "CM_DEMANDER_HOST", 0, 0},
    {CM_ENVOYER_HOST, "CM_ENVOYER_HOST", 33, 361},
    {CM_ENVOYER_MESSAGE, "CM_ENVOYER_MESSAGE", 288, 288},
    {CM_DEMANDER_INFOS_UTILISATEURS, "CM_DEMANDER_INFOS_UTILISATEURS", 0, 0},
    {CM_ENVOYER_UTILISATEUR, "CM_ENVOYER_UTILISATEUR", 0, TailleMaxMessage},
    {CM_FIN_ENVOI_INFOS_UTILISATEURS, "CM_FIN_ENVOI_INFOS_UTILISATEURS", 0, 0},
    {CM_ENVOYER_INFO_CLIENT_CONNECTE, "CM_ENVOYER_INFO_CLIENT_CONNECTE", 101, 101},
    {CM_CREER_UTILISATEUR, "CM_CREER_UTILISATEUR", 4, 4},
    {CM_MODIFIER_UTILISATEUR, "CM_MODIFIER_UTILISATEUR", 0, TailleMaxMessage},
    {CM_SUPPRIMER_UTILISATEUR, "CM_SUPPRIMER_UTILISATEUR", 4, 4},
    {CM_DEMANDER_LOGIN, "CM_DEMANDER_LOGIN", 8, 8},
    {CM_ANNULER_LOGIN, "CM_ANNULER_LOGIN", 0, 0},
    {CM_REPONDRE_LOGIN, "CM_REPONDRE_LOGIN", 2, 2},
    {CM_DEMANDER_IDENTIFICATION, "CM_DEMANDER_IDENTIFICATION", 0, 500},
    {CM_REPONDRE_IDENTIFICATION, "CM_REPONDRE_IDENTIFICATION", 39, 539},
    {CM_DEMANDER_AUTHENTIFICATION, "CM_DEMANDER_AUTHENTIFICATION", 0, 800},
    {CM_REPONDRE_AUTHENTIFICATION, "CM_REPONDRE_AUTHENTIFICATION", 59, 559},
    {CM_DEMANDER_STREAM, "CM_DEMANDER_STREAM", 1, 1},
    {CM_STREAM_PRET, "CM_STREAM_PRET", 8, 8},
    {CM_STREAM_REFUSE, "CM_STREAM_REFUSE", 8, 8},
    {CM_DEMANDER_STREAM_SUIVANT, "CM_DEMANDER_STREAM_SUIVANT", 12, 12},
    {CM_ENVOYER_STREAM, "CM_ENVOYER_STREAM", 4108, 4108},
    {CM_STREAM_BIEN_RECU, "CM_STREAM_BIEN_RECU", 1, 1},
    {CM_DEMANDER_MODE_EXCLUSIF, "CM_DEMANDER_MODE_EXCLUSIF", 202, 202},
    {CM_REPONDRE_DEM_MODE_EXCLUSIF, "CM_REPONDRE_DEM_MODE_EXCLUSIF", 1, 1},
    {CM_QUITTER_MODE_EXCLUSIF, "CM_QUITTER_MODE_EXCLUSIF", 2, 2},
    {CM_REPONDRE_LIB_MODE_EXCLUSIF, "CM_REPONDRE_LIB_MODE_EXCLUSIF", 1, 1},
    {CM_MODE_EXCLUSIF_MODIFIE, "CM_MODE_EXCLUSIF_MODIFIE", 212, 212},
    {CM_VERROU_MODE_EXCLUSIF_MODIFIE, "CM_VERROU_MODE_EXCLUSIF_MODIFIE", 2, 2},
    {CM_ENVOYER_REQUETE, "CM_ENVOYER_REQUETE", 19, TailleMaxMessage},
    {CM_REPONDRE_REQUETE, "CM_REPONDRE_REQUETE", 0, TailleMaxMessage},
    {CM_ENVOYER_OrdreReseau, "CM_ENVOYER_OrdreReseau", 52, TailleMaxMessage},
    {CM_REPONDRE_OrdreReseau, "CM_REPONDRE_OrdreReseau", 45, TailleMaxMessage},
    {CM_DEBUT_REQUETE, "CM_DEBUT_REQUETE", 0, 0},
    {CM_FIN_REQUETE, "CM_FIN_REQUETE", 0, 0},
    {CM_SAUVER_STREAM, "CM_SAUVER_STREAM", 1, 1},
    {CM_ENVOYER_ORDRE_MODIF, "CM_ENVOYER_ORDRE_MODIF", 0, TailleMaxMessage},
    {CM_ENVOYER_ORDRES_MODIFS, "CM_ENVOYER_ORDRES_MODIFS", 0, TailleMaxMessage},
    {CM_ENVOYER_ORDRE_MODIF_UTIL, "CM_ENVOYER_ORDRE_MODIF_UTIL", 0, TailleMaxMessage},
    {CM_REPONDRE_ORDRE_UTIL, "CM_REPONDRE_ORDRE_UTIL", 5, 5},
    {CM_DECONNEXION, "CM_DECONNEXION", 16, 16},
    {CM_RECONNEXION, "CM_RECONNEXION", 0, 0},
    {CM_ENVOYER_TRAITEMENT_LONG, "CM_ENVOYER_TRAITEMENT_LONG", 202, 202},
    {CM_REPONDRE_TRAITEMENT_LONG, "CM_REPONDRE_TRAITEMENT_LONG", 1, 1},
    {CM_TRAITEMENT_LONG_MODIFIE, "CM_TRAITEMENT_LONG_MODIFIE", 202, 202},
    {CM_DEMANDER_PROFILS_SRV, "CM_DEMANDER_PROFILS_SRV", 0, 0},
    {CM_ENVOYER_PROFIL_SRV, "CM_ENVOYER_PROFIL_SRV", 640, 640},
    {CM_FIN_ENVOI_PROFILS_SRV, "CM_FIN_ENVOI_PROFILS_SRV", 0, 0},
    {CM_CREER_PROFIL_SRV, "CM_CREER_PROFIL_SRV", 640, 640},
    {CM_MODIFIER_PROFIL_SRV, "CM_MODIFIER_PROFIL_SRV", 640, 640},
    {CM_SUPPRIMER_PROFIL_SRV, "CM_SUPPRIMER_PROFIL_SRV", 4, 4},
    {CM_CREER_PROFIL_UTIL, "CM_CREER_PROFIL_UTIL", 33, 33},
    {CM_MODIFIER_PROFIL_UTIL, "CM_MODIFIER_PROFIL_UTIL", 0, TailleMaxMessage},
    {CM_SUPPRIMER_PROFIL_UTIL, "CM_SUPPRIMER_PROFIL_UTIL", 4, 4},
    {CM_ENVOYER_PROFIL_UTIL, "CM_ENVOYER_PROFIL_UTIL", 0, TailleMaxMessage},
    {CM_ENVOYER_AFFECTATION_UTIL, "CM_ENVOYER_AFFECTATION_UTIL", 20, 20},
    {CM_CREER_AFFECTATION_UTIL, "CM_CREER_AFFECTATION_UTIL", 20, 20},
    {CM_MODIFIER_AFFECTATION_UTIL, "CM_MODIFIER_AFFECTATION_UTIL", 20, 20},
    {CM_SUPPRIMER_AFFECTATION_UTIL, "CM_SUPPRIMER_AFFECTATION_UTIL", 4, 4},
    {CM_DEMANDER_INFOS_VERSION, "CM_DEMANDER_INFOS_VERSION,", 0, 0},
    {CM_ENVOYER_INFOS_VERSION, "CM_ENVOYER_INFOS_VERSION", 272, 272},
    {CM_DEMANDER_IDENT_CONNEXION, "CM_DEMANDER_IDENT_CONNEXION", 4, 4},
    {CM_ENVOYER_IDENT_CONNEXION, "CM_ENVOYER_IDENT_CONNEXION", 8, 8},
    {CM_REQUETE_HTTP_VIDE, "CM_REQUETE_HTTP_VIDE", 0, 0},
    {CM_REPONSE_HTTP_VIDE, "CM_REPONSE_HTTP_VIDE", 0, 0},
};

// The row of a code; null for a code that is not one of the protocol's.
inline const TypeCodeMessage* TrouverCodeMessage(uint32_t Code) {
  // A plain scan from the first row, which does not rely on the order of the codes. The loop
  // variable must stay a reference: the address returned is that of the row in the table, valid
  // for the whole run, where a copy would die with the loop.
  for (const auto& Ligne : CodesMessages)
    if (Ligne.Code == Code) return &Ligne;
  // Reached for 0 and for the gaps between codes, such as 0x60006, so a caller must test the
  // pointer before reading a name or a size through it.
  return nullptr;
}
