// The server's settings: how it reaches the controller (address, ports, search by UDP), whether the
// data server loads a base at start and which base it served last. They live under the server's
// key plus "\Connexion" in both levels of the settings store; "Derniere Sauvegarde" says when each
// level was last written, and the later level wins value by value on reading, a value it lacks
// coming from the other.
#pragma once

#include <string>
#include <string_view>

class TRegistre;
class TVxClient;
class TVxServeur;

inline constexpr char NomDerniereSauvegarde[] = "Derniere Sauvegarde";
// The UDP port on which the data server answers presence searches: read, never written, so that an
// administrator may move it by hand; absent, the data server's own default.
inline constexpr char NomPortUdpServeur[] = "Port UDP Serveur";
inline constexpr char DerniereSauvegardeParDefaut[] = "30/05/2007 00:00:00";

// Resets the ports of both components, then reads every value under the component's root plus
// "\Connexion" (the root is put back after), the data server's presence port among them. Failed
// reads give the defaults; nothing raises.
void LireParametresRegistre(TVxServeur& ServeurDonnees, TVxClient& ClientControleur, bool& RechercheUdp,
                            TRegistre& Registre);
// Writes every value into both levels, stamped now; the older port values are deleted. Failed
// writes are ignored.
void EcrireParametresRegistre(TVxServeur& ServeurDonnees, TVxClient& ClientControleur, bool RechercheUdp,
                              TRegistre& Registre);

// What the command line sets in place of the console: the controller's address (and port when
// given) and the search flag, written into the user level stamped now, or one second past the
// machine level's stamp when that is not earlier, so that the next reading takes them. Nothing is
// written when neither is given. Answers the text of the first write that failed, empty when all
// were written.
std::string EcrireParametresLigneDeCommande(TRegistre& Registre, std::string_view Adresse, const std::string* Port,
                                            const bool* RechercheUdp);

// The automatic export's folder, which only the console's dialog could set: the value
// "Dossier Export Quivel" of the server's key (the user level first, then the machine's), an
// absolute folder. The server applies it to each base it opens, whose header keeps it; without it a
// base keeps its own.
inline constexpr char NomDossierExportQuivel[] = "Dossier Export Quivel";
std::string LireDossierExportQuivel(TRegistre& Registre);
// The open base's export folder becomes Dossier, with a trailing "/", and the header is rewritten;
// nothing for an empty Dossier or one already in force. False, nothing changed, for a relative one.
bool AppliquerDossierExportQuivel(std::string Dossier);

// "dd/MM/yyyy hh:mm:ss" as a number that orders dates; 0 for a text that is not one.
long long ValeurDateSauvegarde(std::string_view Texte);
