#include "base/ConversionInterrompue.h"

#include <sys/stat.h>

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
  const size_t Debut = Radical.size() + Suffixe.size();
  if (Radical.empty() || Nom.size() < Debut + 2 || Nom.size() > LongueurMaximaleNomMarqueur) return false;
  if (!NomsEgauxSansCasse(Nom.substr(0, Radical.size()), Radical) ||
      !NomsEgauxSansCasse(Nom.substr(Radical.size(), Suffixe.size()), Suffixe) || Nom[Debut] != '.')
    return false;
  Extension = Nom.substr(Debut);
  if (Extension.size() > 4) return false;
  for (const char C : Extension.substr(1))
    if (!std::isalnum(static_cast<unsigned char>(C))) return false;
  return Nom.find_first_of("/\\") == std::string_view::npos;
}

// The fields of a line separated by tabs.
std::vector<std::string_view> Champs(std::string_view Ligne) {
  std::vector<std::string_view> R;
  for (size_t Tab; (Tab = Ligne.find('\t')) != std::string_view::npos && R.size() < 4; Ligne.remove_prefix(Tab + 1))
    R.push_back(Ligne.substr(0, Tab));
  R.push_back(Ligne);
  return R;
}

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
  for (const auto& [Fichier, Ancien] : Marqueur.Copies)
    if (!FichierRegulier(Dossier(Base) + Ancien)) {
      Raison = "la copie " + Dossier(Base) + Ancien + " de " + Fichier + " manque";
      return false;
    }
  return true;
}

bool SupprimerSiPresent(const std::string& Chemin, std::string& Raison) {
  if (plateforme::SupprimerFichier(Chemin) || errno == ENOENT) return true;
  Raison = Chemin + " : " + plateforme::TexteErreurSysteme(errno);
  return false;
}

// Puts every listed file back from its copy, then deletes the created ones; the mark is kept.
bool Restaurer(const std::string& Base, const TypeMarqueurConversion& Marqueur, std::string& Raison) {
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

}  // namespace

std::string CheminMarqueurConversion(std::string_view Base) { return ChangerExtension(Base, ExtensionMarqueurConversion); }

std::string EncoderMarqueurConversion(const TypeMarqueurConversion& Marqueur) {
  std::string Texte(EnTeteMarqueur);
  Texte += "\ndepuis " + TexteVersion(Marqueur.Depuis) + "\n";
  for (const auto& [Fichier, Ancien] : Marqueur.Copies) Texte += "copie\t" + Fichier + "\t" + Ancien + "\n";
  for (const std::string& Cree : Marqueur.Creations) Texte += "cree\t" + Cree + "\n";
  Texte += "fin\n";
  return Texte;
}

bool DecoderMarqueurConversion(std::string_view Octets, std::string_view RadicalBase, TypeMarqueurConversion& Marqueur,
                               std::string& Raison) {
  if (Octets.size() > TailleMaximaleMarqueur) {
    Raison = "marque trop longue";
    return false;
  }
  std::vector<std::string_view> Lignes;
  for (size_t Fin; !Octets.empty(); Octets.remove_prefix(Fin + 1)) {
    Fin = Octets.find('\n');
    if (Fin == std::string_view::npos) {
      Raison = "marque tronqu\xE9" "e";
      return false;
    }
    Lignes.push_back(Octets.substr(0, Fin));
  }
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

bool ConversionInterrompue(const std::string& Base) {
  struct stat Etat {};
  return ::lstat(CheminMarqueurConversion(CheminComplet(Base)).c_str(), &Etat) == 0;
}

bool VerifierConversionInterrompue(const std::string& BaseDonnee, std::string& Raison) {
  const std::string Base = CheminComplet(BaseDonnee);
  if (!ConversionInterrompue(Base)) return true;
  TypeMarqueurConversion Marqueur;
  return LireMarqueur(Base, Marqueur, Raison);
}

bool ReprendreConversionInterrompue(const std::string& BaseDonnee) {
  const std::string Base = CheminComplet(BaseDonnee);
  if (!ConversionInterrompue(Base)) return true;
  const bool DejaDetenu = VerrouBaseDetenu(Base);
  if (!PrendreVerrouBase(Base, 1)) {
    SignalerConversionInterrompue(Base, "la base est tenue ailleurs");
    return false;
  }
  TypeMarqueurConversion Marqueur;
  std::string Raison;
  const bool Reprise = LireMarqueur(Base, Marqueur, Raison) && Restaurer(Base, Marqueur, Raison) &&
                       SupprimerMarqueurConversion(Base);
  if (!DejaDetenu) LibererVerrouBase(Base);
  if (!Reprise) {
    SignalerConversionInterrompue(Base, Raison.empty() ? "marque de conversion non supprim\xE9" "e" : Raison);
    return false;
  }
  TracerTables("La base " + ChangerExtension(Base, ExtensionBase) + " : sa conversion depuis la version " +
               TexteVersion(Marqueur.Depuis) + " a \xE9t\xE9 interrompue, ses " + std::to_string(Marqueur.Copies.size()) +
               " fichiers d'origine sont restaur\xE9s depuis _ancien et elle est convertie \xE0 nouveau.");
  return true;
}

void SignalerConversionInterrompue(const std::string& Base, const std::string& Raison) {
  const std::string Nom = ChangerExtension(CheminComplet(Base), ExtensionBase);
  TracerTables("La base " + Nom + " n'est pas ouverte : conversion interrompue, " + Raison + ".");
  AfficherErreur(TraduireCle("SupFichiImpossibleDOuvrirLaBase") + " " + Nom + " ! " +
                 TraduireCle("SupFichiConversionInterrompue"));
}
