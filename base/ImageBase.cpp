#include "base/ImageBase.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <utility>

#include "base/ConsoleBase.h"
#include "base/EnteteBase.h"
#include "base/OuvertureBase.h"
#include "base/TablesBase.h"
#include "model/tables/EcritureLignes.h"
#include "model/tables/FichiersBase.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/ToutesTables.h"
#include "model/tables/Voisinage.h"
#include "platform/Dossiers.h"
#include "platform/FluxFichier.h"
#include "runtime/Octets.h"
#include "runtime/Xi.h"

namespace {

constexpr int64_t TailleMaximaleImage = std::numeric_limits<int32_t>::max();

void EcrireOctets(TFlux& Flux, const void* Octets, size_t Taille) {
  if (Taille > 0 && Flux.Ecrire(Octets, Taille) != Taille)
    throw EErreurEcritureFlux("Erreur d'\xE9" "criture du flux");
}

void EcrireEntier(TFlux& Flux, int32_t Valeur) {
  uint8_t Octets[4];
  EcrireLE<int32_t>(Octets, Valeur);
  EcrireOctets(Flux, Octets, sizeof Octets);
}

// The next embedded stream of Flux: its size checked against the bytes left before anything is
// allocated. False for a cut stream or a negative size.
bool LireFluxInclus(TFlux& Flux, std::vector<uint8_t>& Octets) {
  uint8_t Taille[4];
  if (Flux.Lire(Taille, sizeof Taille) != sizeof Taille) return false;
  const int32_t n = LireLE<int32_t>(Taille);
  if (n < 0 || n > Flux.Restant()) return false;
  Octets.resize(static_cast<size_t>(n));
  return Flux.Lire(Octets.data(), Octets.size()) == Octets.size();
}

// The whole of a file, or False when it cannot be opened or read, or is beyond the Int32 sizes.
bool LireFichierEntier(const std::string& Chemin, std::vector<uint8_t>& Octets, std::string& Raison) {
  plateforme::TFluxFichier Fichier;
  if (!Fichier.Ouvrir(Chemin, plateforme::ModeLecture | plateforme::PartageLibre)) {
    Raison = Chemin + " : " + Fichier.Raison();
    return false;
  }
  try {
    const int64_t Taille = Fichier.Taille();
    if (Taille < 0 || Taille > TailleMaximaleImage) {
      Raison = Chemin + " : " + std::to_string(Taille) + " octets";
      return false;
    }
    Octets.resize(static_cast<size_t>(Taille));
    if (Fichier.Lire(Octets.data(), Octets.size()) != Octets.size()) {
      Raison = Chemin + " : lecture incompl\xE8te";
      return false;
    }
  } catch (const std::exception& Erreur) {
    Raison = Chemin + " : " + Erreur.what();
    return false;
  }
  return true;
}

// The image of the open base as its files are now, handed out part by part as the files are read,
// a block at a time into one buffer: no copy of the whole is made on the way.
class TProductionImage {
 public:
  using TypeSortie = std::function<void(const uint8_t* Octets, size_t Taille)>;

  // Opens every file of the image of NomBase (the missing table files made first): False, traced,
  // when rows wait for their files (the files would miss answered changes), a file cannot be
  // opened, or the whole is beyond the Int32 sizes.
  bool Preparer(const std::string& NomBase) {
    EcrireLignesEnPlace();
    if (const int32_t Attente = EcrituresEnAttente(); Attente > 0) {
      TracerTables("Image de la base refus\xE9" "e : " + std::to_string(Attente) + " lignes attendent leur fichier.");
      return false;
    }
    if (!CreerFichiersTablesManquants()) return false;
    FChemin = ChangerExtension(NomBase, ExtensionBase);
    FGeneration = plateforme::GenerationEcritures();
    FTaille = static_cast<int64_t>(TailleNomImageBase);
    if (!Ouvrir(FChemin, false)) return false;
    for (int32_t n = 1; n <= NombreCodesTables; ++n) {
      const DescripteurFichierTable* D = DescripteurTable(n);
      // A table this server does not hold has no file until a base written elsewhere brings it.
      const bool Facultatif = !D || EstInscriptionReservee(*D);
      if (!Ouvrir(ChangerExtension(NomBase, D ? D->Extension : std::string(ExtensionsTables[n - 1])), Facultatif))
        return false;
    }
    if (FTaille > TailleMaximaleImage) {
      TracerTables("Image de la base refus\xE9" "e : " + std::to_string(FTaille) + " octets.");
      return false;
    }
    return true;
  }

  int64_t Taille() const { return FTaille; }
  // What tells the files apart: the same while the files have not changed.
  bool MemesFichiers(const TProductionImage& Autre) const {
    return FChemin == Autre.FChemin && FGeneration == Autre.FGeneration && FEmpreintes == Autre.FEmpreintes;
  }

  // The image, in order. Throws when a file cannot be read whole.
  void Produire(const TypeSortie& Sortie) {
    std::array<uint8_t, TailleNomImageBase> Nom{};
    Nom[0] = static_cast<uint8_t>(std::min<size_t>(FChemin.size(), TailleNomImageBase - 1));
    std::memcpy(Nom.data() + 1, FChemin.data(), Nom[0]);
    Sortie(Nom.data(), Nom.size());
    std::vector<uint8_t> Bloc(std::min<int64_t>(FTaille, TailleBlocImage));
    for (TypeFichier& F : FFichiers) {
      uint8_t Taille[4];
      EcrireLE<int32_t>(Taille, static_cast<int32_t>(F.Taille));
      Sortie(Taille, sizeof Taille);
      for (int64_t Reste = F.Taille; Reste > 0;) {
        const size_t n = F.Flux->Lire(Bloc.data(), static_cast<size_t>(std::min<int64_t>(Reste, TailleBlocImage)));
        if (n == 0) throw std::runtime_error(F.Flux->Chemin() + " : lecture incompl\xE8te");
        Sortie(Bloc.data(), n);
        Reste -= static_cast<int64_t>(n);
      }
      F.Flux.reset();
    }
  }

 private:
  static constexpr int64_t TailleBlocImage = 1 << 20;
  struct TypeFichier {
    std::unique_ptr<plateforme::TFluxFichier> Flux;  // null for a missing optional file
    int64_t Taille = 0;
  };

  bool Ouvrir(const std::string& Chemin, bool Facultatif) {
    TypeFichier& F = FFichiers.emplace_back();
    FEmpreintes.push_back(plateforme::EmpreinteFichier(Chemin));
    FTaille += 4;
    if (Facultatif && !plateforme::FichierExiste(Chemin)) return true;
    F.Flux = std::make_unique<plateforme::TFluxFichier>();
    std::string Raison;
    try {
      if (!F.Flux->Ouvrir(Chemin, plateforme::ModeLecture | plateforme::PartageLibre))
        Raison = F.Flux->Raison();
      else
        F.Taille = F.Flux->Taille();
    } catch (const std::exception& Erreur) {
      Raison = Erreur.what();
    }
    if (Raison.empty() && F.Taille > TailleMaximaleImage) Raison = std::to_string(F.Taille) + " octets";
    if (!Raison.empty()) {
      TracerTables("Image de la base impossible : " + Chemin + " : " + Raison + ".");
      return false;
    }
    FTaille += F.Taille;
    return true;
  }

  std::string FChemin;
  uint64_t FGeneration = 0;
  std::vector<plateforme::TypeEmpreinteFichier> FEmpreintes;
  std::vector<TypeFichier> FFichiers;
  int64_t FTaille = 0;
};

// The compressed image last made, kept until the base's files change: the next client that asks
// gets it at once.
struct TypeImageCompressee {
  TProductionImage Fichiers;
  int Niveau = 0;
  std::vector<uint8_t> Octets;
  bool Valide = false;
};
TypeImageCompressee GImageCompressee;

// Deflates the image into Compresse, one zlib stream at level Niveau.
void Compresser(TProductionImage& Image, int Niveau, std::vector<uint8_t>& Compresse) {
  z_stream Flux{};
  if (deflateInit(&Flux, Niveau) != Z_OK) throw std::runtime_error("deflateInit");
  struct TFin {
    z_stream& Flux;
    ~TFin() { deflateEnd(&Flux); }
  } Fin{Flux};
  Compresse.clear();
  Compresse.reserve(deflateBound(&Flux, static_cast<uLong>(Image.Taille())));
  std::vector<uint8_t> Sortie(256 * 1024);
  const auto Deflater = [&](const uint8_t* Octets, size_t Taille, int Mode) {
    Flux.next_in = const_cast<Bytef*>(Octets);
    Flux.avail_in = static_cast<uInt>(Taille);
    int Resultat;
    do {
      Flux.next_out = Sortie.data();
      Flux.avail_out = static_cast<uInt>(Sortie.size());
      Resultat = deflate(&Flux, Mode);
      if (Resultat == Z_STREAM_ERROR) throw std::runtime_error("deflate");
      Compresse.insert(Compresse.end(), Sortie.data(), Sortie.data() + (Sortie.size() - Flux.avail_out));
    } while (Flux.avail_out == 0 || (Mode == Z_FINISH && Resultat != Z_STREAM_END));
  };
  Image.Produire([&](const uint8_t* Octets, size_t Taille) { Deflater(Octets, Taille, Z_NO_FLUSH); });
  Deflater(nullptr, 0, Z_FINISH);
}

std::string Majuscules(std::string_view Texte) {
  std::string Resultat(Texte);
  for (char& c : Resultat)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return Resultat;
}

// The values of the served base that a received one replaces: its header and its rows, as the
// base's files hold them while write-through is on. A failure midway reads them back.
void RelireBaseServie(const std::vector<uint8_t>& Entete) {
  const bool Ecriture = EcritureImmediate;
  BaseChargee = false;
  TFluxMemoire Flux(Entete.data(), Entete.size());
  LireEnteteBase(Flux);
  CreerToutesTables();
  EcritureImmediate = false;
  LireTablesInscrites();
  EcritureImmediate = Ecriture;
  BaseChargee = true;
}

// Slots 1 on of one table's file image into its store, through the table's load converter, as the
// load of its file would.
void InsererLignes(DescripteurFichierTable& D, const std::vector<uint8_t>& Fichier) {
  if (EstInscriptionReservee(D) || !D.Table || !*D.Table || !D.Tampon || !D.ConvertirLecture) return;
  const size_t S = D.TailleLigne;
  const std::vector<uint8_t> Libre(S, 0xFF);
  void* Table = *D.Table;
  uint32_t Slots = 0;
  for (size_t Slot = 1; (Slot + 1) * S <= Fichier.size(); ++Slot) {
    const uint8_t* Ligne = Fichier.data() + Slot * S;
    Slots = static_cast<uint32_t>(Slot);
    if (std::memcmp(Ligne, Libre.data(), S) == 0) continue;
    std::memcpy(D.Tampon, Ligne, S);
    const uint32_t Ident = static_cast<uint32_t>(Slot * S);
    if (!D.ConvertirLecture(D.Tampon, Table, Ident, OperationInsertion)) continue;
    XiInserer(Table);
    if (D.TraiterLigneLue) D.TraiterLigneLue(D.Tampon, Table, Ident, OperationInsertion);
  }
  D.NombreEmplacements = Slots;
  // What the table's unit completes after reading its file (references, derived rows) is completed
  // alike, so that a base received holds the rows its files would give.
  if (D.CompleterApresLecture && D.CompleterApresLecture())
    throw std::runtime_error("table " + D.Extension + " : lecture interrompue");
}

}  // namespace

bool EcrireImageBase(TFlux& Flux, const std::string& NomBase) {
  TProductionImage Image;
  if (!Image.Preparer(NomBase)) return false;
  if (auto* Memoire = dynamic_cast<TFluxMemoire*>(&Flux)) Memoire->Reserver(Memoire->Position() + Image.Taille());
  try {
    Image.Produire([&](const uint8_t* Octets, size_t Taille) { EcrireOctets(Flux, Octets, Taille); });
  } catch (const EErreurEcritureFlux&) {
    throw;
  } catch (const std::exception& Erreur) {
    TracerTables(std::string("Image de la base impossible : ") + Erreur.what() + ".");
    return false;
  }
  return true;
}

bool ImageBaseCompressee(const std::string& NomBase, int Niveau, std::vector<uint8_t>& Compresse) {
  TProductionImage Image;
  if (!Image.Preparer(NomBase)) return false;
  TypeImageCompressee& Gardee = GImageCompressee;
  if (!Gardee.Valide || Gardee.Niveau != Niveau || !Gardee.Fichiers.MemesFichiers(Image)) {
    Gardee.Valide = false;
    try {
      Compresser(Image, Niveau, Gardee.Octets);
    } catch (const std::exception& Erreur) {
      std::vector<uint8_t>().swap(Gardee.Octets);
      TracerTables(std::string("Image de la base impossible : ") + Erreur.what() + ".");
      return false;
    }
    Gardee.Fichiers = std::move(Image);
    Gardee.Niveau = Niveau;
    Gardee.Valide = true;
  }
  Compresse = Gardee.Octets;
  return true;
}

void OublierImageBaseCompressee() {
  GImageCompressee.Valide = false;
  GImageCompressee.Fichiers = TProductionImage();
  std::vector<uint8_t>().swap(GImageCompressee.Octets);
}

bool ChargerBaseDepuisStream(TFlux& Flux) {
  // Everything is read and checked before the served base changes.
  std::vector<uint8_t> Entete;
  std::array<std::vector<uint8_t>, NombreCodesTables> Tables;
  bool Entier = LireFluxInclus(Flux, Entete);
  for (size_t t = 0; Entier && t < Tables.size(); ++t) Entier = LireFluxInclus(Flux, Tables[t]);
  if (!Entier) {
    TracerTables("Base re\xE7ue refus\xE9" "e : Erreur de lecture du flux.");
    return false;
  }
  const TypeDecodageEntete Lu = DecoderEnteteBase(Entete);
  const TypeVersionEntete& V = Lu.Entete.Version;
  if (Lu.Motif != 0 || Lu.BaseAConvertir || V.Majeur != MajeurEntete || V.Mineur != MineurEntete ||
      V.Release != ReleaseEntete) {
    TracerTables("Base re\xE7ue refus\xE9" "e : en-t\xEAte " +
                 (Lu.Motif != 0 ? "refus\xE9 (motif " + std::to_string(Lu.Motif) + ") : " + Lu.Raison
                                : "d'une autre version (" + std::to_string(V.Majeur) + "." + std::to_string(V.Mineur) +
                                      "." + std::to_string(V.Release) + ")") +
                 ".");
    return false;
  }

  const std::vector<uint8_t> EnteteServi = EncoderEnteteBase(EnteteDepuisGlobales());
  const bool Creation = CreationBaseEnCours, Lecture = LectureTablesEnCours, Ecriture = EcritureImmediate;
  const auto Retablir = [&] {
    CreationBaseEnCours = Creation;
    LectureTablesEnCours = Lecture;
    EcritureImmediate = Ecriture;
  };
  try {
    // The header read as a new base's: its table files are the stream's, not asked about on disk.
    BaseChargee = false;
    CreationBaseEnCours = true;
    ChargementInterrompu = false;
    TFluxMemoire FluxEntete(Entete.data(), Entete.size());
    LireEnteteBase(FluxEntete);
    CreationBaseEnCours = Creation;
    if (ChargementInterrompu) throw std::runtime_error("en-t\xEAte refus\xE9");
    CreerToutesTables();
    LectureTablesEnCours = true;
    EcritureImmediate = false;
    for (int32_t n = 1; n <= std::min(NombreTablesInscrites, NombreCodesTables); ++n)
      InsererLignes(*DescripteurTable(n), Tables[static_cast<size_t>(n - 1)]);
    Retablir();
    BaseChargee = true;
  } catch (const std::exception& Erreur) {
    Retablir();
    TracerTables(std::string("Base re\xE7ue refus\xE9" "e : ") + Erreur.what() + " ; la base servie est relue.");
    RelireBaseServie(EnteteServi);
    return false;
  }
  return true;
}

bool EcrireBaseDepuisImage(std::span<const uint8_t> Image, const std::string& NomBase, std::string& Raison) {
  // Everything is read and checked before a file is written.
  TFluxMemoire Flux(Image.data(), Image.size());
  std::vector<uint8_t> Entete;
  std::array<std::vector<uint8_t>, NombreCodesTables> Tables;
  bool Entier = Image.size() >= TailleNomImageBase;
  if (Entier) {
    Flux.SetPosition(TailleNomImageBase);
    Entier = LireFluxInclus(Flux, Entete);
  }
  for (size_t t = 0; Entier && t < Tables.size(); ++t) Entier = LireFluxInclus(Flux, Tables[t]);
  if (!Entier || Flux.Restant() != 0 || Entete.empty()) {
    Raison = "the image is not a whole base (" + std::to_string(Image.size()) + " bytes)";
    return false;
  }
  const std::string Nom = ChangerExtension(NomBase, ExtensionBase);
  if (VerrouBaseTenuAilleurs(Nom)) {
    Raison = Nom + " is in use by a server (lock file " + CheminVerrouBase(Nom) + ")";
    return false;
  }
  constexpr unsigned Prive = 0600;
  const auto Ecrire = [&](const std::string& Chemin, const std::vector<uint8_t>& Octets) {
    return plateforme::RemplacerFichier(
        Chemin, {reinterpret_cast<const char*>(Octets.data()), Octets.size()}, Prive, Raison);
  };
  for (size_t t = 0; t < Tables.size(); ++t) {
    const std::string Chemin = ChangerExtension(Nom, ExtensionsTables[t]);
    if (!Tables[t].empty()) {
      if (!Ecrire(Chemin, Tables[t])) return false;
    } else if (plateforme::FichierExiste(Chemin) && !plateforme::SupprimerFichier(Chemin)) {
      // A table the image has no file of has none either in the base written, as in the base served.
      Raison = Chemin + ": cannot be removed";
      return false;
    }
  }
  return Ecrire(Nom, Entete);
}

bool CodeFichierBaseValide(std::string_view Code) {
  if (Code.empty() || Code.size() > 3) return false;
  return std::all_of(Code.begin(), Code.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  });
}

bool FichierBaseRecevable(std::string_view Code) {
  if (!CodeFichierBaseValide(Code)) return false;
  const std::string Extension = "." + Majuscules(Code);
  if (Extension == ExtensionBase || Extension == ".LOG") return false;
  return std::none_of(ExtensionsTables.begin(), ExtensionsTables.end(),
                      [&](const char* Table) { return Extension == Table; });
}

bool EcrireFichierBase(TFlux& Flux, const std::string& NomBase, std::string_view Code) {
  if (!CodeFichierBaseValide(Code)) return false;
  const std::string Nom = ChangerExtension(NomBase, "." + std::string(Code));
  if (!plateforme::FichierExiste(Nom)) {
    EcrireEntier(Flux, 0);
    return true;
  }
  std::vector<uint8_t> Octets;
  std::string Raison;
  if (!LireFichierEntier(Nom, Octets, Raison)) {
    TracerTables("Envoi du fichier impossible : " + Raison + ".");
    return false;
  }
  EcrireEntier(Flux, static_cast<int32_t>(Octets.size()));
  EcrireOctets(Flux, Octets.data(), Octets.size());
  return true;
}

bool LireFichierBase(TFlux& Flux, const std::string& NomBase, std::string_view Code) {
  if (!FichierBaseRecevable(Code)) {
    TracerTables("Fichier re\xE7u refus\xE9 : extension \"" + std::string(Code) + "\".");
    return false;
  }
  std::vector<uint8_t> Octets;
  if (!LireFluxInclus(Flux, Octets)) {
    TracerTables("Fichier re\xE7u refus\xE9 : Erreur de lecture du flux.");
    return false;
  }
  const std::string Nom = ChangerExtension(NomBase, "." + std::string(Code));
  std::string Motif;
  if (!plateforme::RemplacerFichier(Nom, {reinterpret_cast<const char*>(Octets.data()), Octets.size()}, 0644,
                                    Motif)) {
    TracerTables("Fichier re\xE7u non \xE9" "crit : " + Motif + ".");
    return false;
  }
  return true;
}

bool ServeurDonneesSurPreparerStream(std::vector<uint8_t>& Stream, std::string_view Code, uint8_t Genre) {
  if (Genre != GenreStreamImageBase && Genre != GenreStreamFichierBase) return true;
  TFluxMemoire Flux;
  Flux.Prendre(std::move(Stream));
  Flux.SetPosition(Flux.Taille());
  bool Ecrit = false;
  try {
    Ecrit = Genre == GenreStreamImageBase ? EcrireImageBase(Flux, NomBaseCourante)
                                          : EcrireFichierBase(Flux, NomBaseCourante, Code.substr(0, 3));
  } catch (const std::exception& Erreur) {
    TracerTables(std::string("Envoi de la base interrompu : ") + Erreur.what() + ".");
  }
  Stream = Flux.Rendre();
  return Ecrit;
}

bool ServeurDonneesSurPreparerStreamCompresse(std::vector<uint8_t>& Compresse, uint8_t Genre) {
  if (Genre != GenreStreamImageBase) return false;
  try {
    return ImageBaseCompressee(NomBaseCourante, NiveauCompressionImage, Compresse);
  } catch (const std::exception& Erreur) {
    TracerTables(std::string("Envoi de la base interrompu : ") + Erreur.what() + ".");
    return false;
  }
}

bool ServeurDonneesLireStream(std::vector<uint8_t>& Stream, std::string_view Code, uint8_t Genre) {
  TFluxMemoire Flux(Stream.data(), Stream.size());
  try {
    if (Genre == GenreStreamImageBase) {
      if (ChargerBaseDepuisStream(Flux)) SauverBase(false);
    } else if (Genre == GenreStreamFichierBase) {
      LireFichierBase(Flux, ConsoleBase().NomBaseServeur(), Code.substr(0, 3));
    }
  } catch (const std::exception& Erreur) {
    TracerTables(std::string("R\xE9" "ception de la base interrompue : ") + Erreur.what() + ".");
  }
  return true;
}
