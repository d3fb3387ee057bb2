/*
 * Builds the HTML text of the connection journal and appends it to a file chosen by date. One
 * function makes the file name, one the head with its styles and title, and one a snapshot from
 * the reports of the two network objects. The snapshot is composed first and without touching the
 * disk. The appending function then takes it as finished text and puts the head in front when the
 * day's file does not exist yet. No state is kept between calls, so whether a head is needed is
 * read from the disk each time.
 */
#include "users/JournalConnexions.h"

#include <cstdio>

#include "network/BlackListageClientServeur.h"
#include "network/LimitationDemandeDePresence.h"
#include "platform/FluxFichier.h"
#include "runtime/Flux.h"
#include "runtime/VxFile.h"
#include "runtime/VxPath.h"

namespace {

constexpr char FinDeLigne[] = "\r\n";

// The style rules of the head, line for line as readers of older journals have them.
constexpr const char* LignesEntete[] = {
    "<HTML>",
    "<head>",
    " <style>",
    " .titre",
    "  {",
    "    border-left:1px solid black;",
    "    border-top:1px solid black;",
    "    border-bottom:1px solid black;",
    "  }",
    "  .titreborddroit",
    "  {",
    "   border-left:1px solid black;",
    "    border-top:1px solid black;",
    "    border-right:1px solid black;",
    " border-bottom:1px solid black;",
    "      }",
    "  .contenu, .contenuborddroit, .contenubordgauche",
    " {",
    "    border-bottom:1px solid #999999;",
    "  }",
    " .contenu",
    "  {",
    "    border-left:1px solid grey;",
    "  }",
    "  .contenubordgauche",
    "  {",
    "    border-left:1px solid black;",
    "  }",
    "  .contenuborddroit",
    "  {",
    "    border-left:1px solid grey;",
    "    border-right:1px solid black;",
    "  }",
    "  .body,.titre,.titreborddroit,.contenu, .contenuborddroit, "
    ".contenubordgauche,.contenu,.contenuborddroit,"
    ".contenubordgauche",
    " {",
    "    font-family: Verdana, Arial, Helvetica, sans-serif;",
    "  font-size:10px;",
    "  }",
    "</style>",
    "</head>",
    "<BODY class=body>",
};

}  // namespace

std::string NomFichierJournalConnexions(TypeDateHeure Jour) {
  int Annee, Mois, JourDuMois;
  DecoderDate(Jour, Annee, Mois, JourDuMois);
  char Nom[32];
  // Zero padding keeps the names in date order when sorted as text: "2026-03-05.log" comes before
  // "2026-10-01.log".
  std::snprintf(Nom, sizeof Nom, "%04d-%02d-%02d.log", Annee, Mois, JourDuMois);
  return Nom;
}

std::string EnteteJournalConnexions(TypeDateHeure Jour) {
  std::string Texte;
  for (const char* Ligne : LignesEntete) {
    Texte += Ligne;
    Texte += FinDeLigne;
  }
  int Annee, Mois, JourDuMois;
  DecoderDate(Jour, Annee, Mois, JourDuMois);
  char Titre[64];
  std::snprintf(Titre, sizeof Titre, "Suivi des connexions du %02d/%02d/%04d<BR><BR>", JourDuMois, Mois,
                Annee);
  Texte += Titre;
  Texte += FinDeLigne;
  return Texte;
}

std::string InstantaneJournalConnexions(TypeDateHeure Maintenant,
                                        const TClassLimitationDemandeDePresence* Limitation,
                                        const TClassBlackListageClientServeur* BlackListage) {
  // A report whose object is null stays empty, but the lines around it are still written, so the
  // table keeps its shape.
  std::string Saturations, Adresses, Postes;
  if (Limitation) Limitation->HtmlSaturations(Saturations);
  if (BlackListage) {
    BlackListage->HtmlAdresses(Adresses);
    BlackListage->HtmlPostes(Postes);
  }
  std::string Texte =
      "<br><hr align=\"left\" width=\"800px\">" + FormaterDateHeure("tt", Maintenant) + "<br>";
  Texte += FinDeLigne;
  Texte += Saturations + FinDeLigne;
  // The literals are split after \xE9 because a hexadecimal escape takes in every hexadecimal
  // digit that follows: joined, the "e" of "es" would become part of the escape.
  Texte +=
      "<table><tr><td width=300px class=body valign=\"top\">Adresses IP connect\xE9"
      "es";
  Texte += FinDeLigne;
  Texte += Adresses + "</td><td class=body valign=\"top\">" + FinDeLigne;
  Texte +=
      "Postes connect\xE9"
      "s identifi\xE9"
      "s";
  Texte += FinDeLigne;
  Texte += Postes + "</td></tr></table>" + FinDeLigne;
  return Texte;
}

void AjouterAuJournalConnexions(const std::string& Dossier, TypeDateHeure Maintenant,
                                std::string_view Instantane) {
  // The same Maintenant gives the file name and the date in the title, so a snapshot taken just
  // before midnight goes to the day it describes even if the write comes later.
  const std::string Chemin = TPath::Combiner(Dossier, NomFichierJournalConnexions(Maintenant));
  // Head and snapshot go in one write: a new day's file never shows a head without its first
  // snapshot, nor a snapshot without its head.
  std::string Octets = TFile::Existe(Chemin) ? std::string() : EnteteJournalConnexions(Maintenant);
  Octets += Instantane;
  std::string Motif;
  if (!plateforme::AjouterAuFichier(Chemin, Octets, Motif))
    throw EErreurFluxFichier(
        "Impossible d'\xE9"
        "crire le journal des connexions : " +
        Motif);
}
