/*
 * Records the conversion of a base in a text mark beside it, and settles a conversion that was cut
 * short. A mark of format 1 is rolled back: the files are put back from their "_ancien" copies and
 * the created ones deleted. A mark of format 2 is rolled forward: the former files get a version
 * name, then the converted files are renamed out of their folder over them.
 * ReprendreConversionInterrompue takes the lock, decodes the mark, checks it against the disk,
 * moves the files and deletes the mark last, so that a new interruption can be resumed from the
 * same mark.
 */
#include "base/ConversionInterrompue.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <set>

#include "model/tables/FichiersBase.h"
#include "model/tables/Voisinage.h"
#include "objectdb/localisation/Traduction.h"
#include "platform/Dossiers.h"
#include "platform/FluxFichier.h"
#include "platform/LectureBornee.h"
#include "runtime/Dialogues.h"
#include "runtime/VxFile.h"
#include "runtime/VxPath.h"

namespace {

constexpr std::string_view EnTeteMarqueur = "KYCONVERSION 1";
constexpr std::string_view SuffixeAncien = "_ancien";

std::string TexteVersion(const TypeVersion& V) {
  return std::to_string(V.Majeur) + "." + std::to_string(V.Mineur) + "." + std::to_string(V.Release) + "." +
         std::to_string(V.Build);
}

// Accepts digits only, and all of Texte must be consumed. Ten characters are enough for the
// largest uint32_t, 4294967295; a larger ten-digit number makes from_chars report an error and is
// refused.
bool LireNombre(std::string_view Texte, uint32_t& Nombre) {
  if (Texte.empty() || Texte.size() > 10) return false;
  const auto [Fin, Erreur] = std::from_chars(Texte.data(), Texte.data() + Texte.size(), Nombre);
  return Erreur == std::errc() && Fin == Texte.data() + Texte.size();
}

bool LireVersionTexte(std::string_view Texte, TypeVersion& V) {
  uint32_t Parties[4];
  for (size_t i = 0; i < 4; ++i) {
    const size_t Point = i < 3 ? Texte.find('.') : Texte.size();
    if (Point == std::string_view::npos || !LireNombre(Texte.substr(0, Point), Parties[i])) return false;
    Texte.remove_prefix(i < 3 ? Point + 1 : Point);
  }
  V = TypeVersion{"", Parties[0], Parties[1], Parties[2], Parties[3]};
  return true;
}

// Whether Nom is Radical + Suffixe + "." + 1 to 3 letters or digits, without ASCII case; Extension
// receives the dot and what follows. Such a name has no separator: it stays in the base's folder.
bool NomDeLaBase(std::string_view Nom, std::string_view Radical, std::string_view Suffixe, std::string_view& Extension) {
  // Index where the dot must stand. With Radical "paie" and Suffixe "_ancien" it is 11, so
  // "PAIE_ancien.dat" passes and gives ".dat". The + 2 below asks for the dot and at least one
  // character after it.
  const size_t Debut = Radical.size() + Suffixe.size();
  if (Radical.empty() || Nom.size() < Debut + 2 || Nom.size() > LongueurMaximaleNomMarqueur) return false;
  if (!NomsEgauxSansCasse(Nom.substr(0, Radical.size()), Radical) ||
      !NomsEgauxSansCasse(Nom.substr(Radical.size(), Suffixe.size()), Suffixe) || Nom[Debut] != '.')
    return false;
  // Set before the last checks, so callers may use Extension only when the answer is True.
  Extension = Nom.substr(Debut);
  if (Extension.size() > 4) return false;
  for (const char C : Extension.substr(1))
    if (!std::isalnum(static_cast<unsigned char>(C))) return false;
  return Nom.find_first_of("/\\") == std::string_view::npos;
}

// The fields of a line separated by tabs.
std::vector<std::string_view> Champs(std::string_view Ligne) {
  std::vector<std::string_view> R;
  // Stops splitting after four fields and leaves the remainder, tabs included, in a fifth. The
  // decoders accept two, three or four fields, so a line with too many tabs is refused instead of
  // being cut.
  for (size_t Tab; (Tab = Ligne.find('\t')) != std::string_view::npos && R.size() < 4; Ligne.remove_prefix(Tab + 1))
    R.push_back(Ligne.substr(0, Tab));
  R.push_back(Ligne);
  return R;
}

// File names from the mark are appended directly to this folder.
std::string Dossier(const std::string& Base) { return TPath::ExtraireRepertoire(Base); }

std::string Radical(const std::string& Base) { return TPath::ExtraireNomFichier(ChangerExtension(Base, "")); }

std::string CheminComplet(const std::string& Base) { return TPath::CheminAbsolu(TFile::CheminComplet(Base)); }

// The mark's bytes, read whole when it is a regular file within the bound. The read is exact: a mark
// that grew or shrank while it was read is refused.
bool LireOctetsMarqueur(const std::string& Chemin, std::string& Octets, std::string& Raison) {
  switch (plateforme::LireFichierBorne(Chemin, TailleMaximaleMarqueur, true, Octets)) {
    case plateforme::TypeLectureBornee::LB_Lu:
      return true;
    case plateforme::TypeLectureBornee::LB_NonOuvert:
      Raison = Chemin + " illisible : " + plateforme::TexteErreurSysteme(errno);
      return false;
    case plateforme::TypeLectureBornee::LB_PasUnFichier:
    case plateforme::TypeLectureBornee::LB_Refuse:  // nothing is asked of its state
      Raison = Chemin + " n'est pas un fichier";
      return false;
    case plateforme::TypeLectureBornee::LB_TropGrand:
      Raison = Chemin + " d\xE9passe " + std::to_string(TailleMaximaleMarqueur) + " octets";
      return false;
    case plateforme::TypeLectureBornee::LB_Modifie:
      Raison = Chemin + " : lecture incompl\xE8te ou fichier modifi\xE9";
      return false;
  }
  return false;
}

// lstat does not follow links, so a symbolic link in place of a copy is not taken for the copy.
bool FichierRegulier(const std::string& Chemin) {
  struct stat Etat {};
  return ::lstat(Chemin.c_str(), &Etat) == 0 && S_ISREG(Etat.st_mode);
}

// The mark of Base read and checked, with every copy it names present: False with Raison otherwise.
bool LireMarqueur(const std::string& Base, TypeMarqueurConversion& Marqueur, std::string& Raison) {
  std::string Octets;
  if (!LireOctetsMarqueur(CheminMarqueurConversion(Base), Octets, Raison)) return false;
  if (!DecoderMarqueurConversion(Octets, Radical(Base), Marqueur, Raison)) {
    Raison = CheminMarqueurConversion(Base) + " : " + Raison;
    return false;
  }
  // Checked before Restaurer overwrites anything: a missing copy found halfway would leave the
  // base with files of both states.
  for (const auto& [Fichier, Ancien] : Marqueur.Copies)
    if (!FichierRegulier(Dossier(Base) + Ancien)) {
      Raison = "la copie " + Dossier(Base) + Ancien + " de " + Fichier + " manque";
      return false;
    }
  return true;
}

// A file already gone counts as deleted, which lets an interrupted clean-up be run again from its
// start.
bool SupprimerSiPresent(const std::string& Chemin, std::string& Raison) {
  if (plateforme::SupprimerFichier(Chemin) || errno == ENOENT) return true;
  Raison = Chemin + " : " + plateforme::TexteErreurSysteme(errno);
  return false;
}

// Puts every listed file back from its copy, then deletes the created ones; the mark is kept.
bool Restaurer(const std::string& Base, const TypeMarqueurConversion& Marqueur, std::string& Raison) {
  // The copies are read and left in place, so this can be repeated in full after an interruption.
  // The folder is synchronised at the end because the caller deletes the mark next, and the mark
  // must not disappear before the restored files are recorded.
  const std::string D = Dossier(Base);
  for (const auto& [Fichier, Ancien] : Marqueur.Copies)
    if (!CopierFichierBrut(D + Ancien, D + Fichier, false)) {
      Raison = D + Fichier + " non restaur\xE9 depuis " + Ancien;
      return false;
    }
  for (const std::string& Cree : Marqueur.Creations)
    if (!SupprimerSiPresent(D + Cree, Raison)) return false;
  if (!plateforme::SynchroniserDossierDe(Base)) {
    Raison = D + " non synchronis\xE9";
    return false;
  }
  return true;
}

constexpr std::string_view EnTeteBascule = "KYCONVERSION 2";

// Sizes have one spelling: "0" is accepted, "007" is not. The 13-character limit comes before the
// conversion and the upper bound after it.
bool LireTaille(std::string_view Texte, uint64_t& Taille) {
  if (Texte.empty() || Texte.size() > 13 || (Texte.size() > 1 && Texte[0] == '0')) return false;
  const auto [Fin, Erreur] = std::from_chars(Texte.data(), Texte.data() + Texte.size(), Taille);
  return Erreur == std::errc() && Fin == Texte.data() + Texte.size() &&
         Taille <= TailleMaximaleFichierMarqueur;
}

// Whether Copie is the version copy of a file of extension Extension: Radical + the version suffix, an
// optional "_2".."_9999", then the same extension.
bool NomCopieVersion(std::string_view Copie, std::string_view RadicalBase, const std::string& Suffixe,
                     std::string_view Extension) {
  // The last dot is used, so a dot inside the version suffix does no harm. The length test must
  // come first: it guarantees that the substr on the next step starts and ends inside Copie.
  const size_t Point = Copie.rfind('.');
  if (Point == std::string_view::npos || Point < RadicalBase.size() + Suffixe.size()) return false;
  std::string_view Milieu = Copie.substr(RadicalBase.size(), Point - RadicalBase.size());
  std::string_view Ext;
  // Milieu is passed as the suffix, so that part matches itself; what this call really checks is
  // the radical, the extension's form, the length and the absence of separators. The version
  // suffix is compared just after.
  if (!NomDeLaBase(Copie, RadicalBase, Milieu, Ext) || !NomsEgauxSansCasse(Ext, Extension)) return false;
  if (!NomsEgauxSansCasse(Milieu.substr(0, Suffixe.size()), Suffixe)) return false;
  Milieu.remove_prefix(Suffixe.size());
  if (Milieu.empty()) return true;
  uint32_t Rang = 0;
  // For Radical "paie" and Suffixe "_v5", the copy "paie_v5_12.dat" leaves "_12" here, hence rank
  // 12. "_1" is refused as below 2 and "_02" for its leading zero; five characters allow up to
  // "_9999".
  return Milieu.size() >= 2 && Milieu.size() <= 5 && Milieu[0] == '_' && Milieu[1] != '0' &&
         LireNombre(Milieu.substr(1), Rang) && Rang >= 2 && Rang <= 9999;
}

// 1: Chemin is a regular file of Taille bytes; 0: nothing there; -1: something else.
int Present(const std::string& Chemin, uint64_t Taille) {
  struct stat Etat {};
  if (::lstat(Chemin.c_str(), &Etat) != 0) return errno == ENOENT ? 0 : -1;
  // A link, a folder or a file of another size gives -1, which callers treat as a conflict and not
  // as an absence.
  return S_ISREG(Etat.st_mode) && static_cast<uint64_t>(Etat.st_size) == Taille ? 1 : -1;
}

bool Existe(const std::string& Chemin) {
  struct stat Etat {};
  return ::lstat(Chemin.c_str(), &Etat) == 0;
}

std::string DossierConversion(const std::string& Base) {
  return CheminDossierConversion(Base) + "/";
}

// Whether every converted file is still in the folder (no base file replaced yet).
bool RienRenomme(const std::string& Base, const TypeBasculeConversion& B) {
  for (const TypeFichierConverti& F : B.Fichiers)
    if (Present(DossierConversion(Base) + F.Nom, F.Taille) != 1) return false;
  return true;
}

// The mark of format 2 of Base read, decoded and checked against the disk.
bool LireBascule(const std::string& Base, TypeBasculeConversion& Bascule, std::string& Raison) {
  std::string Octets;
  if (!LireOctetsMarqueur(CheminMarqueurConversion(Base), Octets, Raison)) return false;
  if (!DecoderBasculeConversion(Octets, Radical(Base), Bascule, Raison)) {
    Raison = CheminMarqueurConversion(Base) + " : " + Raison;
    return false;
  }
  return VerifierBasculeConversion(Base, Bascule, Raison);
}

// The format of the mark of Base as its first bytes tell (0 when unreadable or neither).
int FormatSurDisque(const std::string& Base) {
  std::string Octets;
  std::string Raison;
  if (!LireOctetsMarqueur(CheminMarqueurConversion(Base), Octets, Raison)) return 0;
  return FormatMarqueurConversion(Octets);
}

}  // namespace

// The folder lies beside the base, so the converted files normally share its file system, which
// rename requires.
std::string CheminDossierConversion(std::string_view Base) {
  return ChangerExtension(Base, "") + ExtensionMarqueurConversion + ".d";
}

int FormatMarqueurConversion(std::string_view Octets) {
  const auto Commence = [&Octets](std::string_view EnTete) {
    // The LF after the header is required: without it "KYCONVERSION 10" would pass for format 1.
    // The strict size comparison also keeps the index within Octets.
    return Octets.size() > EnTete.size() && Octets.substr(0, EnTete.size()) == EnTete &&
           Octets[EnTete.size()] == '\n';
  };
  return Commence(EnTeteMarqueur) ? 1 : Commence(EnTeteBascule) ? 2 : 0;
}

// Writes the copies before the converted files, the order the decoder insists on, and keeps the
// order inside each list. The caller must therefore put the header first among the copies and last
// among the files. The closing "fin" line lets a shortened mark be recognised.
std::string EncoderBasculeConversion(const TypeBasculeConversion& Bascule) {
  std::string Texte(EnTeteBascule);
  Texte += "\ndepuis " + TexteVersion(Bascule.Depuis) + "\n";
  for (const TypeCopieVersion& C : Bascule.Copies)
    Texte += "version\t" + C.Fichier + "\t" + C.Copie + "\t" + std::to_string(C.Taille) + "\n";
  for (const TypeFichierConverti& F : Bascule.Fichiers)
    Texte += "fichier\t" + F.Nom + "\t" + std::to_string(F.Taille) + "\n";
  Texte += "fin\n";
  return Texte;
}

namespace {

// The lines of a mark's bytes, each ended by LF; False with Raison when it is too long or cut short.
bool DecouperLignesMarque(std::string_view Octets, std::vector<std::string_view>& Lignes,
                          std::string& Raison) {
  if (Octets.size() > TailleMaximaleMarqueur) {
    Raison = "marque trop longue";
    return false;
  }
  // Each turn removes one line and its LF, so the bytes must end with an LF; a last line without
  // one means the mark was cut. Empty input gives no line, which the decoders then refuse by their
  // minimum count.
  for (size_t Fin; !Octets.empty(); Octets.remove_prefix(Fin + 1)) {
    Fin = Octets.find('\n');
    if (Fin == std::string_view::npos) {
      Raison =
          "marque tronqu\xE9"
          "e";
      return false;
    }
    Lignes.push_back(Octets.substr(0, Fin));
  }
  return true;
}

}  // namespace

// Reads the lines in one pass into a local result, so Bascule is untouched unless the whole mark
// is accepted. Each name must be built from RadicalBase, which keeps a mark from naming the files
// of another base.
bool DecoderBasculeConversion(std::string_view Octets, std::string_view RadicalBase,
                              TypeBasculeConversion& Bascule, std::string& Raison) {
  std::vector<std::string_view> Lignes;
  if (!DecouperLignesMarque(Octets, Lignes, Raison)) return false;
  if (Lignes.size() < 5 || Lignes.front() != EnTeteBascule || Lignes.back() != "fin") {
    Raison =
        "marque tronqu\xE9"
        "e ou d'un autre format";
    return false;
  }
  TypeBasculeConversion Lu;
  constexpr std::string_view Depuis = "depuis ";
  if (Lignes[1].substr(0, Depuis.size()) != Depuis ||
      !LireVersionTexte(Lignes[1].substr(Depuis.size()), Lu.Depuis)) {
    Raison = "version d'origine illisible";
    return false;
  }
  // The copies must carry the suffix of the version announced on the second line of this same
  // mark.
  const std::string Suffixe = SuffixeFichierVersion(Lu.Depuis);
  std::set<std::string, std::less<>> Fichiers, Copies, Convertis;
  // Always answers False so that a check can return it directly. Messages count lines from 1,
  // hence i + 1.
  const auto Refuser = [&Raison](size_t i, const std::string& Quoi) {
    Raison = "ligne " + std::to_string(i + 1) + " : " + Quoi;
    return false;
  };
  // Starts after the header and version lines and stops before "fin".
  for (size_t i = 2; i + 1 < Lignes.size(); ++i) {
    const std::vector<std::string_view> C = Champs(Lignes[i]);
    std::string_view Extension;
    uint64_t Taille = 0;
    if (C.size() == 4 && C[0] == "version") {
      // A non-empty Fichiers means a "fichier" line was already read: the copies have to come
      // first.
      if (!Lu.Fichiers.empty() || Lu.Copies.size() >= NombreMaximalFichiersMarqueur)
        return Refuser(i, "copies en d\xE9sordre ou trop nombreuses");
      if (!NomDeLaBase(C[1], RadicalBase, "", Extension) ||
          !NomCopieVersion(C[2], RadicalBase, Suffixe, Extension))
        return Refuser(i, "un fichier qui n'est pas de la base");
      if (!LireTaille(C[3], Taille)) return Refuser(i, "taille illisible");
      // True on both sides for the first copy, False on both for the others: the header is the
      // first copy and appears only once among them.
      if (Lu.Copies.empty() != NomsEgauxSansCasse(Extension, ExtensionBase))
        return Refuser(i, "l'en-t\xEAte n'est pas la premi\xE8re copie");
      if (!Fichiers.emplace(C[1]).second || !Copies.emplace(C[2]).second)
        return Refuser(i, "un fichier d\xE9j\xE0 nomm\xE9");
      Lu.Copies.push_back({std::string(C[1]), std::string(C[2]), Taille});
    } else if (C.size() == 3 && C[0] == "fichier") {
      if (Lu.Fichiers.size() >= NombreMaximalFichiersMarqueur) return Refuser(i, "fichiers trop nombreux");
      if (!NomDeLaBase(C[1], RadicalBase, "", Extension))
        return Refuser(i, "un fichier qui n'est pas de la base");
      if (!LireTaille(C[2], Taille)) return Refuser(i, "taille illisible");
      // The header is renamed last: a base whose header is current has every table current.
      if (NomsEgauxSansCasse(Extension, ExtensionBase) != (i + 2 == Lignes.size()))
        return Refuser(i, "l'en-t\xEAte n'est pas le dernier fichier");
      // Kept in a set of its own, since a converted file normally bears the name of the former
      // file it replaces.
      if (!Convertis.emplace(C[1]).second) return Refuser(i, "un fichier d\xE9j\xE0 nomm\xE9");
      Lu.Fichiers.push_back({std::string(C[1]), Taille});
    } else {
      return Refuser(i, "illisible");
    }
  }
  // A copy of a base switched in over a former copy keeps none of its files: no version copy then.
  if (Lu.Fichiers.empty()) {
    Raison = "aucun fichier nomm\xE9";
    return false;
  }
  Bascule = std::move(Lu);
  return true;
}

bool EcrireBasculeConversion(const std::string& Base, const TypeBasculeConversion& Bascule,
                             std::string& Motif) {
  return plateforme::RemplacerFichier(CheminMarqueurConversion(Base), EncoderBasculeConversion(Bascule), 0644,
                                      Motif);
}

// Decides whether the switch can still be carried through, wherever it stopped, without changing
// anything on disk. Each converted file must be found at its recorded size, either still in the
// folder or already in the base's folder. Each version copy must exist, or it must still be
// possible to make it.
bool VerifierBasculeConversion(const std::string& Base, const TypeBasculeConversion& B, std::string& Raison) {
  const std::string D = Dossier(Base), F = DossierConversion(Base);
  struct stat Etat {};
  const bool DossierLa = ::lstat(CheminDossierConversion(Base).c_str(), &Etat) == 0;
  if (DossierLa && !S_ISDIR(Etat.st_mode)) {
    Raison = CheminDossierConversion(Base) + " n'est pas un dossier";
    return false;
  }
  bool ToutDansLeDossier = true;
  for (const TypeFichierConverti& Fichier : B.Fichiers) {
    // Without the folder each file is sought beside the base: this is the state left when the
    // folder was deleted but the mark was not.
    const int Dedans = DossierLa ? Present(F + Fichier.Nom, Fichier.Taille) : 0;
    if (Dedans < 0) {
      Raison = F + Fichier.Nom + " n'a pas la taille attendue";
      return false;
    }
    if (Dedans == 1) continue;
    // One file missing from the folder is enough to show that renaming has begun.
    ToutDansLeDossier = false;
    if (Present(D + Fichier.Nom, Fichier.Taille) != 1) {
      Raison = "le fichier converti " + Fichier.Nom + " manque";
      return false;
    }
  }
  for (const TypeCopieVersion& C : B.Copies) {
    const int Copie = Present(D + C.Copie, C.Taille);
    if (Copie == 1) continue;
    if (Copie < 0) {
      Raison = D + C.Copie + " n'est pas la copie attendue de " + C.Fichier;
      return false;
    }
    // Every copy is made before the first rename: a copy missing then cannot be made any more.
    if (!ToutDansLeDossier || Present(D + C.Fichier, C.Taille) != 1) {
      Raison = "la copie " + D + C.Copie + " de " + C.Fichier + " manque";
      return false;
    }
  }
  return true;
}

// Succeeds when nothing is there, so it can be repeated. Something other than a folder at that
// path, a link included, is deleted as a single file and not followed.
bool SupprimerDossierConversion(const std::string& Base) {
  const std::string Chemin = CheminDossierConversion(Base);
  struct stat Etat {};
  if (::lstat(Chemin.c_str(), &Etat) != 0) return errno == ENOENT;
  if (!S_ISDIR(Etat.st_mode))
    return plateforme::SupprimerFichier(Chemin) && plateforme::SynchroniserDossierDe(Chemin);
  {
    // The block ends the life of Ouvert before the folder itself is removed.
    plateforme::TDossierOuvert Ouvert;
    std::vector<plateforme::TypeEntreeDossier> Entrees;
    if (!Ouvert.Ouvrir(Chemin) || !Ouvert.Lister(Entrees)) return false;
    // The result of each deletion is not looked at: the removal of the folder below decides the
    // outcome. Subfolders are not descended into.
    for (const auto& Entree : Entrees) Ouvert.SupprimerFichier(Entree.Nom);
  }
  return plateforme::SupprimerDossierVide(Chemin) && plateforme::SynchroniserDossierDe(Chemin);
}

// Runs in a fixed order: copies, synchronisation, renames, clean-up, mark. Each step passes over
// what an earlier run already did, so the same call starts a switch or finishes one. A failure or
// a stop leaves the mark in place for the next attempt.
bool BasculerFichiersBase(const std::string& Base, const TypeBasculeConversion& B,
                          const TypePoursuivreBascule& Poursuivre, std::string& Raison, bool& Renommes) {
  // Computed before any check, so that the caller knows even after a failure whether base files
  // may already have been replaced.
  Renommes = !RienRenomme(Base, B);
  if (!VerifierBasculeConversion(Base, B, Raison)) return false;
  const std::string D = Dossier(Base), F = DossierConversion(Base);
  const auto Arreter = [&](TypePointConversion Point) {
    // An empty Poursuivre never stops the switch; otherwise it is asked after each copy and each
    // rename, and False from it stops the switch.
    if (!Poursuivre || Poursuivre(Point)) return false;
    Raison =
        "conversion arr\xEAt\xE9"
        "e";
    return true;
  };
  // A hard link gives the former content a second name, so the rename below, which replaces only
  // the first name, leaves that content intact under C.Copie. When link answers EEXIST no byte
  // copy is tried: whatever holds that name is not overwritten.
  for (const TypeCopieVersion& C : B.Copies) {
    if (Present(D + C.Copie, C.Taille) == 1) continue;
    // A file system without hard links gets a copy of the bytes.
    if (::link((D + C.Fichier).c_str(), (D + C.Copie).c_str()) != 0 &&
        (errno == EEXIST || !CopierFichierBrut(D + C.Fichier, D + C.Copie, false))) {
      Raison = "copie " + D + C.Copie + " impossible";
      return false;
    }
    if (Arreter(TypePointConversion::PC_Lien)) return false;
  }
  // The new names must be recorded before the first rename, which takes from the former files the
  // names they had.
  if (!plateforme::SynchroniserDossierDe(Base)) {
    Raison = D + " non synchronis\xE9";
    return false;
  }
  // Follows the order of the mark, where the header comes last. An interruption between two
  // renames therefore leaves the former header in place, and the next run goes on with the files
  // still in the folder.
  for (const TypeFichierConverti& Fichier : B.Fichiers) {
    if (!Existe(F + Fichier.Nom)) continue;  // renamed already
    if (::rename((F + Fichier.Nom).c_str(), (D + Fichier.Nom).c_str()) != 0) {
      Raison = F + Fichier.Nom + " non renomm\xE9 : " + plateforme::TexteErreurSysteme(errno);
      return false;
    }
    Renommes = true;
    if (Arreter(TypePointConversion::PC_Renommage)) return false;
  }
  // A former file no converted file replaced (found under another case) lives on in its copy only.
  for (const TypeCopieVersion& C : B.Copies) {
    // The comparison respects case: a former "PAIE.DAT" is not replaced by a converted "paie.dat",
    // both exist side by side, and the former one is deleted here.
    const bool Remplace =
        std::any_of(B.Fichiers.begin(), B.Fichiers.end(),
                    [&C](const TypeFichierConverti& Fichier) { return Fichier.Nom == C.Fichier; });
    if (!Remplace && !SupprimerSiPresent(D + C.Fichier, Raison)) return false;
  }
  // The renames are recorded before the folder goes, and the folder goes before the mark. If the
  // run stops in between, the mark still names files that are found beside the base, and only the
  // clean-up is repeated.
  if (!plateforme::SynchroniserDossierDe(Base) || !SupprimerDossierConversion(Base)) {
    Raison = CheminDossierConversion(Base) + " non supprim\xE9";
    return false;
  }
  if (!SupprimerMarqueurConversion(Base)) {
    Raison =
        "marque de conversion non supprim\xE9"
        "e";
    return false;
  }
  return true;
}

std::string CheminMarqueurConversion(std::string_view Base) { return ChangerExtension(Base, ExtensionMarqueurConversion); }

std::string EncoderMarqueurConversion(const TypeMarqueurConversion& Marqueur) {
  std::string Texte(EnTeteMarqueur);
  Texte += "\ndepuis " + TexteVersion(Marqueur.Depuis) + "\n";
  for (const auto& [Fichier, Ancien] : Marqueur.Copies) Texte += "copie\t" + Fichier + "\t" + Ancien + "\n";
  for (const std::string& Cree : Marqueur.Creations) Texte += "cree\t" + Cree + "\n";
  Texte += "fin\n";
  return Texte;
}

// Accepts "copie" lines first, then "cree" lines, and fills Marqueur only when the whole mark is
// valid. For the radical "paie", a copy line pairs "paie.dat" with "paie_ancien.dat"; the two
// extensions must agree.
bool DecoderMarqueurConversion(std::string_view Octets, std::string_view RadicalBase,
                               TypeMarqueurConversion& Marqueur, std::string& Raison) {
  std::vector<std::string_view> Lignes;
  if (!DecouperLignesMarque(Octets, Lignes, Raison)) return false;
  if (Lignes.size() < 4 || Lignes.front() != EnTeteMarqueur || Lignes.back() != "fin") {
    Raison = "marque tronqu\xE9" "e ou d'un autre format";
    return false;
  }
  TypeMarqueurConversion Lu;
  constexpr std::string_view Depuis = "depuis ";
  if (Lignes[1].substr(0, Depuis.size()) != Depuis || !LireVersionTexte(Lignes[1].substr(Depuis.size()), Lu.Depuis)) {
    Raison = "version d'origine illisible";
    return false;
  }
  // These views point into Octets, which outlives them. Fichiers serves both kinds of line: a file
  // listed as copied and as created would be restored and then deleted by Restaurer.
  std::set<std::string_view> Fichiers, Anciens;
  for (size_t i = 2; i + 1 < Lignes.size(); ++i) {
    const std::vector<std::string_view> C = Champs(Lignes[i]);
    std::string_view Extension, ExtensionAncien;
    if (C.size() == 3 && C[0] == "copie") {
      if (!Lu.Creations.empty() || Lu.Copies.size() >= NombreMaximalFichiersMarqueur) {
        Raison = "copies en d\xE9sordre ou trop nombreuses";
        return false;
      }
      if (!NomDeLaBase(C[1], RadicalBase, "", Extension) ||
          !NomDeLaBase(C[2], RadicalBase, SuffixeAncien, ExtensionAncien) ||
          !NomsEgauxSansCasse(Extension, ExtensionAncien)) {
        Raison = "la ligne " + std::to_string(i + 1) + " nomme un fichier qui n'est pas de la base";
        return false;
      }
      // Holds the header to the first copy line and refuses it on the later ones.
      if (Lu.Copies.empty() != NomsEgauxSansCasse(Extension, ExtensionBase)) {
        Raison = "l'en-t\xEAte n'est pas la premi\xE8re copie";
        return false;
      }
      if (!Fichiers.insert(C[1]).second || !Anciens.insert(C[2]).second) {
        Raison = "la ligne " + std::to_string(i + 1) + " nomme un fichier d\xE9j\xE0 nomm\xE9";
        return false;
      }
      Lu.Copies.emplace_back(C[1], C[2]);
    } else if (C.size() == 2 && C[0] == "cree") {
      if (Lu.Creations.size() >= NombreMaximalFichiersMarqueur) {
        Raison = "cr\xE9" "ations trop nombreuses";
        return false;
      }
      // The header cannot be listed as created, because rolling back deletes the created files.
      if (!NomDeLaBase(C[1], RadicalBase, "", Extension) || NomsEgauxSansCasse(Extension, ExtensionBase)) {
        Raison = "la ligne " + std::to_string(i + 1) + " nomme un fichier qui n'est pas de la base";
        return false;
      }
      if (!Fichiers.insert(C[1]).second) {
        Raison = "la ligne " + std::to_string(i + 1) + " nomme un fichier d\xE9j\xE0 nomm\xE9";
        return false;
      }
      Lu.Creations.emplace_back(C[1]);
    } else {
      Raison = "ligne " + std::to_string(i + 1) + " illisible";
      return false;
    }
  }
  if (Lu.Copies.empty()) {
    Raison = "aucune copie nomm\xE9" "e";
    return false;
  }
  Marqueur = std::move(Lu);
  return true;
}

bool EcrireMarqueurConversion(const std::string& Base, const TypeMarqueurConversion& Marqueur, std::string& Motif) {
  return plateforme::RemplacerFichier(CheminMarqueurConversion(Base), EncoderMarqueurConversion(Marqueur), 0644, Motif);
}

// False does not prove that the mark is still there: it is also the answer when the deletion
// succeeded but the folder could not be synchronised. The trace tells the two cases apart.
bool SupprimerMarqueurConversion(const std::string& Base) {
  const std::string Chemin = CheminMarqueurConversion(Base);
  std::string Raison;
  if (!SupprimerSiPresent(Chemin, Raison)) {
    TracerTables("Marque de conversion " + Raison + ".");
    return false;
  }
  if (plateforme::SynchroniserDossierDe(Chemin)) return true;
  TracerTables("Marque de conversion " + Chemin + " supprim\xE9" "e, dossier non synchronis\xE9.");
  return false;
}

// Whatever stands at the mark's path counts, even a broken link or a folder, so an unreadable mark
// is reported and not taken for a finished conversion.
bool ConversionInterrompue(const std::string& Base) {
  struct stat Etat {};
  return ::lstat(CheminMarqueurConversion(CheminComplet(Base)).c_str(), &Etat) == 0;
}

// Only reads: True means that there is no mark, or that the mark is valid and the files it needs
// are present. Raison is meaningful only with False.
bool VerifierConversionInterrompue(const std::string& BaseDonnee, std::string& Raison) {
  const std::string Base = CheminComplet(BaseDonnee);
  if (!ConversionInterrompue(Base)) return true;
  if (FormatSurDisque(Base) == 2) {
    TypeBasculeConversion Bascule;
    return LireBascule(Base, Bascule, Raison);
  }
  TypeMarqueurConversion Marqueur;
  return LireMarqueur(Base, Marqueur, Raison);
}

// Deletes the regular files named like the mark plus a dot and six more characters. The mark
// itself is too short to match, and the conversion folder, with ".d" after the mark's name, is
// neither a file nor long enough. Answers how many were deleted, 0 when the folder cannot be
// listed.
int SupprimerMarquesInachevees(const std::string& Base) {
  const std::string Marque = CheminMarqueurConversion(CheminComplet(Base));
  const std::string Debut = TPath::ExtraireNomFichier(Marque) + ".";
  plateforme::TDossierOuvert Ouvert;
  std::vector<plateforme::TypeEntreeDossier> Entrees;
  if (!Ouvert.Ouvrir(TPath::ExtraireRepertoire(Marque)) || !Ouvert.Lister(Entrees)) return 0;
  int Supprimees = 0;
  for (const auto& Entree : Entrees)
    if (!Entree.Dossier && S_ISREG(Entree.Mode) && Entree.Nom.size() == Debut.size() + 6 &&
        Entree.Nom.compare(0, Debut.size(), Debut) == 0 && Ouvert.SupprimerFichier(Entree.Nom))
      ++Supprimees;
  if (Supprimees > 0)
    TracerTables(Marque + " : " + std::to_string(Supprimees) + " marque(s) inachev\xE9" "e(s) supprim\xE9" "e(s).");
  return Supprimees;
}

// True means that nothing is left pending: there was nothing to do, or the former files are back
// (format 1), or the converted ones are in place (format 2). Each failure after the first test is
// reported through SignalerConversionInterrompue before False is returned.
bool ReprendreConversionInterrompue(const std::string& BaseDonnee) {
  const std::string Base = CheminComplet(BaseDonnee);
  const bool Marque = ConversionInterrompue(Base);
  if (!Marque && !Existe(CheminDossierConversion(Base))) return true;
  // Noted before the lock is taken, so that Rendre leaves a lock the caller already held and
  // releases only one taken here. Each path below calls Rendre once, before any message is shown.
  const bool DejaDetenu = VerrouBaseDetenu(Base);
  if (!PrendreVerrouBase(Base, 1)) {
    SignalerConversionInterrompue(Base, "la base est tenue ailleurs");
    return false;
  }
  const auto Rendre = [&] {
    if (!DejaDetenu) LibererVerrouBase(Base);
  };
  SupprimerMarquesInachevees(Base);
  // Without a mark the base was never touched: what the folder holds is not read.
  if (!Marque) {
    const bool Supprime = SupprimerDossierConversion(Base);
    Rendre();
    if (!Supprime) {
      SignalerConversionInterrompue(Base, CheminDossierConversion(Base) + " non supprim\xE9");
      return false;
    }
    TracerTables(
        "La base " + ChangerExtension(Base, ExtensionBase) +
        " : sa conversion a \xE9t\xE9 interrompue avant de la toucher, son dossier est supprim\xE9.");
    return true;
  }
  if (FormatSurDisque(Base) == 2) {
    TypeBasculeConversion Bascule;
    std::string Raison;
    bool Renommes = false;
    // LireBascule checks the mark against the disk first, so a mark that fails moves no file. The
    // null callback lets the switch run to its end.
    const bool Faite =
        LireBascule(Base, Bascule, Raison) && BasculerFichiersBase(Base, Bascule, nullptr, Raison, Renommes);
    Rendre();
    if (!Faite) {
      SignalerConversionInterrompue(Base, Raison);
      return false;
    }
    if (Bascule.Copies.empty())
      TracerTables("La base " + ChangerExtension(Base, ExtensionBase) +
                   " : sa copie a \xE9t\xE9 interrompue et est achev\xE9" "e.");
    else
      TracerTables("La base " + ChangerExtension(Base, ExtensionBase) + " : sa conversion depuis la version " +
                   TexteVersion(Bascule.Depuis) +
                   " a \xE9t\xE9 interrompue et est achev\xE9"
                   "e, ses " +
                   std::to_string(Bascule.Copies.size()) +
                   " fichiers d'origine sont gard\xE9s en copies de version.");
    return true;
  }
  TypeMarqueurConversion Marqueur;
  std::string Raison;
  // The order of the chain matters: the mark is deleted only once all the files are restored.
  // After a failure it stays, and the next call starts the restoration again.
  const bool Reprise = LireMarqueur(Base, Marqueur, Raison) && Restaurer(Base, Marqueur, Raison) &&
                       SupprimerMarqueurConversion(Base);
  Rendre();
  if (!Reprise) {
    // SupprimerMarqueurConversion gives no reason back, so an empty Raison here stands for its
    // failure.
    SignalerConversionInterrompue(Base, Raison.empty() ? "marque de conversion non supprim\xE9" "e" : Raison);
    return false;
  }
  TracerTables("La base " + ChangerExtension(Base, ExtensionBase) + " : sa conversion depuis la version " +
               TexteVersion(Marqueur.Depuis) + " a \xE9t\xE9 interrompue, ses " + std::to_string(Marqueur.Copies.size()) +
               " fichiers d'origine sont restaur\xE9s depuis _ancien et elle est convertie \xE0 nouveau.");
  return true;
}

// The detailed reason goes to the trace only; the user sees the base's name and a general
// translated message.
void SignalerConversionInterrompue(const std::string& Base, const std::string& Raison) {
  const std::string Nom = ChangerExtension(CheminComplet(Base), ExtensionBase);
  TracerTables("La base " + Nom + " n'est pas ouverte : conversion interrompue, " + Raison + ".");
  AfficherErreur(TraduireCle("SupFichiImpossibleDOuvrirLaBase") + " " + Nom + " ! " +
                 TraduireCle("SupFichiConversionInterrompue"));
}
