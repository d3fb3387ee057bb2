#include "base/DBase.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "model/tables/EcritureLignes.h"
#include "model/tables/Voisinage.h"
#include "objectdb/localisation/Traduction.h"
#include "platform/FluxFichier.h"
#include "platform/PagesDeCode.h"
#include "runtime/ChainesRessources.h"
#include "runtime/Dialogues.h"
#include "runtime/Formatage.h"
#include "runtime/Registre.h"
#include "runtime/Unites.h"

uint8_t ModeErreurDBase = 2;
bool ElaguerValeursDBase = true;

namespace {

// The last text shown in mode 1.
std::string GDernierMessage;

constexpr uint8_t VersionDBase = 0x03;
// Year 95, month 4, day 28, whatever the date of the writing.
constexpr uint8_t DateMiseAJourDBase[3] = {0x5F, 0x04, 0x1C};
constexpr uint8_t TerminateurDBase[2] = {0x0D, 0x00};
constexpr uint8_t FinFichierDBase = 0x1A;
constexpr char LettresTypes[] = {'D', 'L', 'M', 'C', 'N'};
constexpr uint32_t LongueurEnteteVide = TailleEnteteDBase + sizeof TerminateurDBase;
// The longest text a put stores, whatever its field.
constexpr size_t LongueurMaximaleValeur = 255;
// Records are written in batches of about this many bytes.
constexpr size_t TailleLotEcriture = 65536;

void EcrireMot(uint8_t* Octets, uint16_t Valeur) {
  Octets[0] = static_cast<uint8_t>(Valeur);
  Octets[1] = static_cast<uint8_t>(Valeur >> 8);
}
void EcrireDouble(uint8_t* Octets, uint32_t Valeur) {
  for (int i = 0; i < 4; ++i) Octets[i] = static_cast<uint8_t>(Valeur >> (8 * i));
}
uint32_t LireMot(const uint8_t* Octets) {
  return static_cast<uint32_t>(Octets[0]) | static_cast<uint32_t>(Octets[1]) << 8;
}
uint32_t LireDouble(const uint8_t* Octets) {
  uint32_t Valeur = 0;
  for (int i = 3; i >= 0; --i) Valeur = Valeur << 8 | Octets[i];
  return Valeur;
}

uint32_t LongueurEntete(const TypeFichierDBase& F) { return LireMot(&F.Entete[entete_dbase::LongueurEntete]); }
uint32_t LongueurEnregistrement(const TypeFichierDBase& F) {
  return LireMot(&F.Entete[entete_dbase::LongueurEnregistrement]);
}

std::string_view NomChamp(const TypeChampFichierDBase& Champ) {
  const auto* Nom = reinterpret_cast<const char*>(&Champ.Descripteur[descripteur_dbase::Nom]);
  return std::string_view(Nom, strnlen(Nom, LongueurNomChampDBase + 1));
}
uint8_t LongueurChamp(const TypeChampFichierDBase& Champ) { return Champ.Descripteur[descripteur_dbase::Longueur]; }
char TypeChamp(const TypeChampFichierDBase& Champ) { return static_cast<char>(Champ.Descripteur[descripteur_dbase::Type]); }

// A name up to its first character 0, as the descriptors compare it.
std::string_view JusquAuZero(std::string_view Texte) { return Texte.substr(0, Texte.find('\0')); }

// The page of the setting when the writer can use it: a page ICU has, one byte a character both ways.
bool PageUtilisable(int32_t Page) {
  if (Page == plateforme::PageDeCodeUtf8) return false;
  std::string Octets;
  std::u16string Retour;
  return plateforme::DepuisUtf16(u"A\u00E9", Page, Octets).Resultat == plateforme::TypeResultatPageDeCode::Reussi &&
         Octets.size() == 2 &&
         plateforme::VersUtf16(Octets, Page, Retour).Resultat == plateforme::TypeResultatPageDeCode::Reussi &&
         Retour.size() == 2;
}

int32_t PageDuReglage() {
  const int32_t Page = TRegistre(CheminReglagesServeur)
                           .LireEntierBorne<int32_t>(NomReglagePageDeCodeDBase, PageDeCodeDBaseParDefaut, 0, 65535);
  if (Page == PageDeCodeDBaseParDefaut || PageUtilisable(Page)) return Page;
  // Said once per value, not at each of the export's files.
  static int32_t DernierRefus = -1;
  if (Page != DernierRefus)
    TracerTables("Page de code " + std::to_string(Page) + " inutilisable pour les fichiers dBase : la page " +
                 std::to_string(PageDeCodeDBaseParDefaut) + " la remplace.");
  DernierRefus = Page;
  return PageDeCodeDBaseParDefaut;
}

bool ToutAscii(std::string_view Texte) {
  return std::all_of(Texte.begin(), Texte.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Whether Page gives each ASCII character its own byte both ways: most pages do, an EBCDIC one does
// not. Found once per page, since an export converts every field of every row.
bool PageGardeAscii(int32_t Page) {
  thread_local std::map<int32_t, bool> Connues;
  const auto Trouvee = Connues.find(Page);
  if (Trouvee != Connues.end()) return Trouvee->second;
  std::string Ascii(0x80, '\0');
  for (size_t c = 0; c < Ascii.size(); ++c) Ascii[c] = static_cast<char>(c);
  std::u16string Unicode;
  std::string Retour;
  bool Garde =
      plateforme::VersUtf16(Ascii, Page, Unicode).Resultat == plateforme::TypeResultatPageDeCode::Reussi &&
      Unicode.size() == Ascii.size();
  for (size_t c = 0; Garde && c < Unicode.size(); ++c) Garde = Unicode[c] == static_cast<char16_t>(c);
  Garde =
      Garde &&
      plateforme::DepuisUtf16(Unicode, Page, Retour).Resultat == plateforme::TypeResultatPageDeCode::Reussi &&
      Retour == Ascii;
  Connues.emplace(Page, Garde);
  return Garde;
}

// Texte from page De to page Vers through UTF-16; False when the converter refuses it.
bool ConvertirEntrePages(std::string_view Texte, int32_t De, int32_t Vers, std::string& Resultat) {
  std::u16string Unicode;
  return plateforme::VersUtf16(Texte, De, Unicode).Resultat == plateforme::TypeResultatPageDeCode::Reussi &&
         plateforme::DepuisUtf16(Unicode, Vers, Resultat).Resultat ==
             plateforme::TypeResultatPageDeCode::Reussi;
}

// A Windows text in the file's page and back; a text the converter refuses keeps its ASCII
// characters and "?" for the others.
std::string ConvertirPage(std::string_view Texte, int32_t De, int32_t Vers) {
  // Most fields are plain ASCII: no round trip through UTF-16 for them.
  if (ToutAscii(Texte) && PageGardeAscii(De) && PageGardeAscii(Vers)) return std::string(Texte);
  std::string Resultat;
  if (ConvertirEntrePages(Texte, De, Vers, Resultat)) return Resultat;
  Resultat.assign(Texte);
  for (char& c : Resultat)
    if (static_cast<unsigned char>(c) >= 0x80) c = '?';
  return Resultat;
}

// Texte through the file's byte table into Cible; False, nothing written, when a byte of it needs the
// converter.
bool Transcrire(TypeFichierDBase& F, std::string_view Texte, uint8_t* Cible) {
  if (F.PageTranscription != F.PageDeCode) {
    F.Transcription = TranscriptionDBase(F.PageDeCode);
    F.PageTranscription = F.PageDeCode;
  }
  for (const char c : Texte)
    if (F.Transcription[static_cast<uint8_t>(c)] < 0) return false;
  for (const char c : Texte) *Cible++ = static_cast<uint8_t>(F.Transcription[static_cast<uint8_t>(c)]);
  return true;
}

[[noreturn]] void EchecCreation(const TypeFichierDBase& F, const std::string& Motif) {
  TracerTables("Fichier dBase " + F.NomFichier + " non \xE9" "crit : " + Motif);
  throw EDBError(FormaterTexte(TraduireCle("DBaseErreurCreation_S"), {F.NomFichier}));
}

[[noreturn]] void EchecConversion(const TypeFichierDBase& F, std::string_view Cle, std::string_view Nom) {
  throw EDBError(TraduireCle(Cle) + "\r\n" + FormaterTexte(TraduireCle("DBaseNomFichierNomDuChamp_SS"), {F.NomFichier, Nom}));
}

// Stores Valeur (Windows code page) into field Index (0-based): padded with spaces, cut to the
// field's length, in the file's page.
void EcrireChamp(TypeFichierDBase& F, size_t Index, std::string_view Valeur) {
  const TypeChampFichierDBase& Champ = F.Champs[Index];
  const size_t Longueur = LongueurChamp(Champ);
  const std::string_view Coupe = Valeur.substr(0, std::min(Longueur, LongueurMaximaleValeur));
  // A byte for a byte: straight into the record, without a text made for each field.
  const auto Debut = F.Enregistrement.begin() + Champ.Position;
  if (Transcrire(F, Coupe, &*Debut)) {
    std::fill(Debut + static_cast<std::ptrdiff_t>(Coupe.size()),
              Debut + static_cast<std::ptrdiff_t>(Longueur), ' ');
    return;
  }
  std::string Texte = ConvertirPage(Coupe, plateforme::PageDeCodeWindows1252, F.PageDeCode);
  Texte.resize(Longueur, ' ');
  std::copy(Texte.begin(), Texte.end(), F.Enregistrement.begin() + Champ.Position);
}

// The number (from 1) of the field of that name, after the report of an undeclared one (0 then).
int32_t NumeroChamp(TypeFichierDBase& F, std::string_view Nom) {
  const std::string_view Cherche = JusquAuZero(Nom);
  const size_t N = F.Champs.size();
  const size_t Depart = F.NomsDistincts ? F.ChampSuivant : 0;
  for (size_t k = 0; k < N; ++k) {
    const size_t i = (Depart + k) % N;
    if (NomChamp(F.Champs[i]) != Cherche) continue;
    F.ChampSuivant = i + 1;
    return static_cast<int32_t>(i + 1);
  }
  SignalerErreurDBase(FormaterTexte(TraduireCle("DBaseChampManquant_SS"), {Cherche, F.NomFichier}));
  return 0;
}

// The field of that name for a put of type Type, after the report of an undeclared one (null then);
// a field of another type raises the conversion error of key CleConversion.
const TypeChampFichierDBase* ChampAEcrire(TypeFichierDBase& F, std::string_view Nom, char Type,
                                          std::string_view CleConversion, size_t& Index) {
  const int32_t Numero = NumeroChamp(F, Nom);
  if (Numero == 0) return nullptr;
  Index = static_cast<size_t>(Numero - 1);
  if (TypeChamp(F.Champs[Index]) != Type) EchecConversion(F, CleConversion, Nom);
  return &F.Champs[Index];
}

// Room for a number in fixed notation: a double's 309 integer digits, a sign, a point and up to 255
// decimals, then the padding of a field of up to 255 bytes.
constexpr size_t TailleTamponNombre = 1100;

// FormaterNombreDBase into Tampon (TailleTamponNombre bytes): the length written, Longueur or 0. An
// export formats a number for each numeric field of each row: no text is allocated for it.
size_t FormaterNombreDansTampon(double Valeur, uint8_t Longueur, uint8_t Decimales, char* Tampon) {
  if (!std::isfinite(Valeur)) return 0;
  // The digits go at the end of the buffer, so that the padding goes before them in place.
  constexpr size_t Place = TailleTamponNombre - 600;
  char* const Chiffres = Tampon + TailleTamponNombre - Place;
  char* Fin = Chiffres;
  if (std::fabs(Valeur) < 1e15 && Valeur == std::trunc(Valeur)) {
    // An integer of at most 15 digits, as nearly every field is: the rounding keeps it, its digits
    // are those of the integer.
    Fin = std::to_chars(Chiffres, Chiffres + Place, static_cast<int64_t>(Valeur)).ptr;
    if (Decimales > 0) {
      *Fin++ = '.';
      Fin = std::fill_n(Fin, Decimales, '0');
    }
  } else {
    // 15 significant digits, then the field's decimals; "." whatever the locale (to_chars has none).
    auto [FinScientifique, Erreur] =
        std::to_chars(Chiffres, Chiffres + Place, Valeur, std::chars_format::scientific, 14);
    double Arrondi = Valeur;
    if (Erreur == std::errc()) std::from_chars(Chiffres, FinScientifique, Arrondi);
    const auto Fixe = std::to_chars(Chiffres, Chiffres + Place, Arrondi, std::chars_format::fixed, Decimales);
    if (Fixe.ec != std::errc()) return 0;
    Fin = Fixe.ptr;
  }
  const char* Debut = Chiffres;
  // A negative value that rounds to zero at the field's decimals is written as zero.
  if (*Debut == '-' && std::all_of(Debut + 1, static_cast<const char*>(Fin), [](char c) { return c == '0' || c == '.'; }))
    ++Debut;
  const size_t Taille = static_cast<size_t>(Fin - Debut);
  if (Taille > Longueur) return 0;
  std::memset(Tampon, ' ', Longueur - Taille);
  std::memmove(Tampon + (Longueur - Taille), Debut, Taille);
  return Longueur;
}

void Effacer(TypeFichierDBase& F) {
  F.Handle.reset();
  F.NomFichier.clear();
  F.Entete.fill(0);
  F.NombreChamps = 0;
  F.Champs.clear();
  F.ChampSuivant = 0;
  F.NomsDistincts = true;
  F.Terminateur.fill(0);
  F.NumeroEnregistrement = 0;
  F.Enregistrement.clear();
  F.PageDeCode = PageDeCodeDBaseParDefaut;
  F.PageTranscription = 0;
}

}  // namespace

TypeFichierDBase::TypeFichierDBase() = default;
TypeFichierDBase::~TypeFichierDBase() = default;

std::string NomFichierBakDBase(const std::string& NomFichier) {
  const size_t Barre = NomFichier.rfind('/');
  const size_t Point = NomFichier.rfind('.');
  const bool AvecExtension = Point != std::string::npos && (Barre == std::string::npos || Point > Barre);
  return (AvecExtension ? NomFichier.substr(0, Point) : NomFichier) + ".BAK";
}

TypeCopieBak GarderCopieBakDBase(const std::string& NomFichier) {
  struct stat Etat;
  if (::lstat(NomFichier.c_str(), &Etat) != 0) return TypeCopieBak::Aucune;
  const std::string Bak = NomFichierBakDBase(NomFichier);
  ::unlink(Bak.c_str());
  // A second name keeps the file in place until the new one replaces it; a file system without
  // hard links gets it moved.
  if (::link(NomFichier.c_str(), Bak.c_str()) == 0) return TypeCopieBak::Lien;
  if (::rename(NomFichier.c_str(), Bak.c_str()) == 0) return TypeCopieBak::Deplacee;
  return TypeCopieBak::Aucune;
}

void InitialiserFichierDBase(const std::string& NomFichier, TypeFichierDBase& Fichier) {
  Effacer(Fichier);
  Fichier.NomFichier = NomFichier;
  Fichier.Entete[entete_dbase::Version] = VersionDBase;
  std::copy(std::begin(DateMiseAJourDBase), std::end(DateMiseAJourDBase), &Fichier.Entete[entete_dbase::DateMiseAJour]);
  EcrireMot(&Fichier.Entete[entete_dbase::LongueurEnregistrement], 1);
  EcrireMot(&Fichier.Entete[entete_dbase::LongueurEntete], static_cast<uint16_t>(LongueurEnteteVide));
  std::copy(std::begin(TerminateurDBase), std::end(TerminateurDBase), Fichier.Terminateur.begin());
  Fichier.Enregistrement.assign(1, ' ');
  Fichier.PageDeCode = PageDuReglage();
}

uint8_t AjouterChampDBase(std::string_view Nom, TypeChampDBase Genre, uint8_t Longueur, uint8_t Decimales,
                          TypeFichierDBase& Fichier) {
  const uint32_t Position = LongueurEnregistrement(Fichier);
  if (Fichier.Champs.size() + 1 > NombreMaximalChampsDBase ||
      Position + Longueur > LongueurMaximaleEnregistrementDBase)
    throw EDBError(FormaterTexte(TraduireCle("DBaseStructureTropGrande_S"), {Fichier.NomFichier}));
  TypeChampFichierDBase Champ;
  Champ.Position = static_cast<uint16_t>(Position);
  const std::string_view Court = JusquAuZero(Nom).substr(0, LongueurNomChampDBase);
  std::copy(Court.begin(), Court.end(), &Champ.Descripteur[descripteur_dbase::Nom]);
  Champ.Descripteur[descripteur_dbase::Type] = Genre < std::size(LettresTypes) ? LettresTypes[Genre] : 0;
  Champ.Descripteur[descripteur_dbase::Longueur] = Longueur;
  Champ.Descripteur[descripteur_dbase::Decimales] = Decimales;
  for (const TypeChampFichierDBase& Autre : Fichier.Champs)
    if (NomChamp(Autre) == NomChamp(Champ)) Fichier.NomsDistincts = false;
  Fichier.Champs.push_back(Champ);
  Fichier.NombreChamps = static_cast<int32_t>(Fichier.Champs.size());
  EcrireMot(&Fichier.Entete[entete_dbase::LongueurEntete],
            static_cast<uint16_t>(LongueurEntete(Fichier) + TailleDescripteurChampDBase));
  EcrireMot(&Fichier.Entete[entete_dbase::LongueurEnregistrement], static_cast<uint16_t>(Position + Longueur));
  Fichier.Enregistrement.resize(Position + Longueur, ' ');
  return Longueur;
}

bool CreerFichierDBase(TypeFichierDBase& Fichier) {
  Fichier.Handle.reset();
  auto Remplacement = std::make_unique<plateforme::TRemplacementFichier>();
  std::string Motif;
  if (!Remplacement->Commencer(Fichier.NomFichier, 0644, Motif)) EchecCreation(Fichier, Motif);
  std::string Tete(Fichier.Entete.begin(), Fichier.Entete.end());
  for (const TypeChampFichierDBase& Champ : Fichier.Champs) Tete.append(Champ.Descripteur.begin(), Champ.Descripteur.end());
  Tete.append(Fichier.Terminateur.begin(), Fichier.Terminateur.end());
  try {
    Remplacement->Flux().Ecrire(Tete.data(), Tete.size());
  } catch (const plateforme::EErreurFlux& Erreur) {
    EchecCreation(Fichier, Erreur.what());
  }
  Fichier.Handle = std::move(Remplacement);
  return true;
}

void EcrireEnregistrementsDBase(TypeFichierDBase& Fichier, const TypeRoutineDBase& AvantEcriture,
                                const TypeRemplissageDBase& Remplir, const TypeRoutineDBase& ApresEcriture) {
  if (!Fichier.Handle) return;
  plateforme::TFluxFichier& Flux = Fichier.Handle->Flux();
  std::string Lot;
  const auto Vider = [&] {
    Flux.Ecrire(Lot.data(), Lot.size());
    Lot.clear();
  };
  try {
    Flux.Positionner(LongueurEntete(Fichier), plateforme::OrigineDebut);
    if (AvantEcriture) AvantEcriture(Fichier);
    for (Fichier.NumeroEnregistrement = 1;; ++Fichier.NumeroEnregistrement) {
      std::fill(Fichier.Enregistrement.begin(), Fichier.Enregistrement.end(), ' ');
      if (!Remplir || Remplir(Fichier)) break;
      uint8_t* Nombre = &Fichier.Entete[entete_dbase::NombreEnregistrements];
      EcrireDouble(Nombre, LireDouble(Nombre) + 1);
      Lot.append(Fichier.Enregistrement.begin(), Fichier.Enregistrement.end());
      if (Lot.size() >= TailleLotEcriture) Vider();
    }
    Lot.push_back(static_cast<char>(FinFichierDBase));
    Vider();
    Flux.EcrireA(0, Fichier.Entete.data(), Fichier.Entete.size());
  } catch (const plateforme::EErreurFlux& Erreur) {
    EchecCreation(Fichier, Erreur.what());
  }
  if (ApresEcriture) ApresEcriture(Fichier);
}

void FermerFichierDBase(TypeFichierDBase& Fichier) {
  if (!Fichier.Handle) return;
  std::string Debordements;
  bool Deborde = false;
  for (const TypeChampFichierDBase& Champ : Fichier.Champs) {
    if (Champ.Debordements == 0) continue;
    if (Deborde) Debordements += "\r\n";
    Deborde = true;
    Debordements += FormaterTexte(TraduireCle("DBaseValeursTropLongues_SSSS"),
                                  {Fichier.NomFichier, std::to_string(Champ.Debordements),
                                   std::string(JusquAuZero(std::string_view(
                                       reinterpret_cast<const char*>(Champ.Descripteur.data()), LongueurNomChampDBase))),
                                   std::to_string(LongueurChamp(Champ))});
  }
  if (Deborde) {
    Fichier.Handle.reset();  // the temporary file goes, the name keeps its previous file
    throw EDBError(Debordements);
  }
  const TypeCopieBak Copie = GarderCopieBakDBase(Fichier.NomFichier);
  std::string Motif;
  const bool Valide = Fichier.Handle->Valider(Motif);
  Fichier.Handle.reset();
  if (Valide) return;
  if (Copie == TypeCopieBak::Deplacee) ::rename(NomFichierBakDBase(Fichier.NomFichier).c_str(), Fichier.NomFichier.c_str());
  EchecCreation(Fichier, Motif);
}

void EcrireFichierDBase(TypeFichierDBase& Fichier, const TypeRoutineDBase& AvantEcriture,
                        const TypeRemplissageDBase& Remplir, const TypeRoutineDBase& ApresEcriture) {
  CreerFichierDBase(Fichier);
  EcrireEnregistrementsDBase(Fichier, AvantEcriture, Remplir, ApresEcriture);
  FermerFichierDBase(Fichier);
}

void LibererFichierDBase(TypeFichierDBase& Fichier) { Effacer(Fichier); }

int32_t ChercherChampDBase(TypeFichierDBase& Fichier, std::string_view Nom, bool Ecrire, std::string& Valeur) {
  if (!Ecrire) Valeur.clear();
  const int32_t Numero = NumeroChamp(Fichier, Nom);
  if (Numero == 0) return 0;
  const size_t i = static_cast<size_t>(Numero - 1);
  if (Ecrire) {
    EcrireChamp(Fichier, i, Valeur);
    return Numero;
  }
  const TypeChampFichierDBase& Champ = Fichier.Champs[i];
  const auto* Debut = reinterpret_cast<const char*>(Fichier.Enregistrement.data() + Champ.Position);
  Valeur = ConvertirPage(JusquAuZero(std::string_view(Debut, LongueurChamp(Champ))), Fichier.PageDeCode,
                         plateforme::PageDeCodeWindows1252);
  const char Type = TypeChamp(Champ);
  if (ElaguerValeursDBase || Type == 'D' || Type == 'L' || Type == 'N') {
    const size_t Premier = Valeur.find_first_not_of(' ');
    Valeur = Premier == std::string::npos
                 ? std::string()
                 : Valeur.substr(Premier, Valeur.find_last_not_of(' ') - Premier + 1);
  }
  return Numero;
}

void EcrireChaineDBase(TypeFichierDBase& Fichier, std::string_view Nom, std::string_view Valeur) {
  size_t Index = 0;
  const TypeChampFichierDBase* Champ = ChampAEcrire(Fichier, Nom, 'C', CLE("DBaseErreurConversionEnChaine"), Index);
  if (!Champ) return;
  EcrireChamp(Fichier, Index, Valeur);
}

void EcrireNombreDBase(TypeFichierDBase& Fichier, std::string_view Nom, double Valeur) {
  size_t Index = 0;
  if (!ChampAEcrire(Fichier, Nom, 'N', CLE("DBaseErreurConversionEnNombre"), Index)) return;
  TypeChampFichierDBase& Champ = Fichier.Champs[Index];
  const uint8_t Longueur = LongueurChamp(Champ);
  char Texte[TailleTamponNombre];
  if (FormaterNombreDansTampon(Valeur, Longueur, Champ.Descripteur[descripteur_dbase::Decimales], Texte) == 0) {
    ++Champ.Debordements;
    std::memset(Texte, '*', Longueur);
  }
  EcrireChamp(Fichier, Index, std::string_view(Texte, Longueur));
}

void EcrireDateDBase(TypeFichierDBase& Fichier, std::string_view Nom, TypeDateHeure Valeur) {
  size_t Index = 0;
  const TypeChampFichierDBase* Champ = ChampAEcrire(Fichier, Nom, 'D', CLE("DBaseErreurConversionEnDate"), Index);
  if (!Champ) return;
  std::string Texte;
  if (Valeur > 0) {
    int Annee = 0, Mois = 0, Jour = 0;
    DecoderDate(Valeur, Annee, Mois, Jour);
    char Chiffres[16];
    std::snprintf(Chiffres, sizeof Chiffres, "%04d%02d%02d", Annee, Mois, Jour);
    Texte = Chiffres;
  }
  EcrireChamp(Fichier, Index, Texte);
}

void SignalerErreurDBase(const std::string& Texte) {
  switch (ModeErreurDBase) {
    case 0: throw EDBError(Texte);
    case 1: {
      if (Texte == GDernierMessage) return;
      GDernierMessage = Texte;
      TypeDemandeMessage Demande;
      Demande.Texte = Texte;
      Demande.Genre = TypeGenreMessage::GM_Avertissement;
      Demande.Boutons = BoutonOk;
      Demande.ReponseParDefaut = ReponseOk;
      AfficherMessage(Demande);
      return;
    }
    default: return;
  }
}

const std::array<int16_t, 256>& TranscriptionDBase(int32_t Page) {
  thread_local std::map<int32_t, std::array<int16_t, 256>> Connues;
  const auto Trouvee = Connues.find(Page);
  if (Trouvee != Connues.end()) return Trouvee->second;
  std::array<int16_t, 256> Table;
  Table.fill(-1);
  std::string Seuls;  // the bytes converted one for one, and what they gave
  std::string Donnes;
  for (int b = 0; b < 256; ++b) {
    const std::string Octet(1, static_cast<char>(b));
    std::string Resultat;
    if (!ConvertirEntrePages(Octet, plateforme::PageDeCodeWindows1252, Page, Resultat) ||
        Resultat.size() != 1)
      continue;
    Table[static_cast<size_t>(b)] = static_cast<uint8_t>(Resultat[0]);
    Seuls += Octet;
    Donnes += Resultat;
  }
  // A converter with states would give another text for the bytes together: no table for its page.
  std::string Ensemble;
  if (!ConvertirEntrePages(Seuls, plateforme::PageDeCodeWindows1252, Page, Ensemble) || Ensemble != Donnes)
    Table.fill(-1);
  return Connues.emplace(Page, Table).first->second;
}

std::string FormaterNombreDBase(double Valeur, uint8_t Longueur, uint8_t Decimales) {
  char Tampon[TailleTamponNombre];
  const size_t Taille = FormaterNombreDansTampon(Valeur, Longueur, Decimales, Tampon);
  return std::string(Tampon, Taille);
}

void InitialiserUniteDBase() {
  TracerModule("Initialisation du module DBase.");
  ModeErreurDBase = 2;
  ElaguerValeursDBase = true;
  GDernierMessage.clear();
}

void FinaliserUniteDBase() {
  TracerModule("Finalisation du module DBase.");
  GDernierMessage.clear();
}
