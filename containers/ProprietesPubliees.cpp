/*
 * Turns the static property tables that classes register into lists of descriptor objects that can
 * be saved, read back and traced. Registration keeps a view of each table under its class.
 * Building a list then walks the class's ancestry, collects the entries root first and makes one
 * descriptor per entry, with blank ones where index specifiers leave gaps, so the tables have to
 * be registered before the list is built. Streams carry classes by name, and reading looks those
 * names up again. A descriptor made here is freed either by the array itself or through the list's
 * FPossedes, never by both.
 */
#include "containers/ProprietesPubliees.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <typeinfo>

#include "runtime/Classes.h"
#include "runtime/Flux.h"

namespace {

// Indexed by the kind's number, so the order must be that of TTypeKind.
constexpr std::string_view NomsGenresTypes[] = {
    "tkUnknown", "tkInteger", "tkChar",    "tkEnumeration", "tkFloat",  "tkString",
    "tkSet",     "tkClass",   "tkMethod",  "tkWChar",       "tkLString", "tkWString",
    "tkVariant", "tkArray",   "tkRecord",  "tkInterface",   "tkInt64",  "tkDynArray",
};
constexpr int32_t NombreGenresTypes = static_cast<int32_t>(std::size(NomsGenresTypes));
// A kind added to the enumeration without its name here, or the reverse, stops the build: the last
// kind is 17, so 18 names are expected.
static_assert(NombreGenresTypes == tkDynArray + 1 && tkClass == 7);

// The name a peer writes for the root class.
constexpr std::string_view NomTObject = "TObject";

const TClasse* ClasseRacine() { return &ClasseDe<TObjetInterfacable>(); }

// The registered tables by class. Never destroyed: lists may be built while units stop.
std::map<const TClasse*, std::span<const TypeInfoPropriete>>& TablesProprietes() {
  // Created on the first call, so a registration does not depend on the order in which units
  // start.
  static auto* Tables = new std::map<const TClasse*, std::span<const TypeInfoPropriete>>;
  return *Tables;
}

// Bytes outside a to z, accented letters included, pass unchanged whatever the locale. "LongInt"
// becomes "LONGINT", the form that the exact-key lookup of TrouverClasseParametre expects.
std::string MajusculesAscii(std::string_view Texte) {
  std::string Resultat(Texte);
  for (char& c : Resultat)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return Resultat;
}

std::string NomDeClasse(const TClasse* Classe) { return Classe ? std::string(Classe->Nom()) : std::string(); }

// The class of a class-typed property as saved and traced: the root class under the name peers
// give it, "TObject", which is also the name a reader recognises for it.
std::string NomDeClassePropriete(const TClasse* Classe) {
  return Classe == ClasseRacine() ? std::string(NomTObject) : NomDeClasse(Classe);
}

}  // namespace

std::string_view NomGenreType(TTypeKind Genre) {
  return Genre < NombreGenresTypes ? NomsGenresTypes[Genre] : std::string_view();
}

void EnregistrerProprietesPubliees(const TClasse& Classe, std::span<const TypeInfoPropriete> Proprietes) {
  TablesProprietes()[&Classe] = Proprietes;
}

// Climbs from Classe to the root, then goes through that path backwards: for C derived from B
// derived from A, the tables are taken in the order A, B, C. A class with no registered table adds
// nothing. The pointers returned lead into the registered tables themselves, not to copies.
std::vector<const TypeInfoPropriete*> ProprietesPubliees(const TClasse& Classe) {
  std::vector<const TClasse*> Lignee;
  for (const TClasse* C = &Classe; C; C = C->Parent()) Lignee.push_back(C);
  std::vector<const TypeInfoPropriete*> Proprietes;
  const auto& Tables = TablesProprietes();
  for (auto C = Lignee.rbegin(); C != Lignee.rend(); ++C) {
    const auto Table = Tables.find(*C);
    if (Table == Tables.end()) continue;
    for (const TypeInfoPropriete& Info : Table->second) Proprietes.push_back(&Info);
  }
  return Proprietes;
}

// --- TProprietePubliee ---------------------------------------------------------------------------

TProprietePubliee::TProprietePubliee() : FClasse(ClasseRacine()) {}

TProprietePubliee::TProprietePubliee(const TClasse* ClasseProprietaire, std::string_view Libelle,
                                     std::string_view NomDuType, TTypeKind Type, const TClasse* Classe,
                                     bool Stockee) {
  Initialiser(ClasseProprietaire, Libelle, NomDuType, Type, Classe, Stockee);
}

void TProprietePubliee::Initialiser(const TClasse* ClasseProprietaire, std::string_view Libelle,
                                    std::string_view NomDuType, TTypeKind Type, const TClasse* Classe,
                                    bool Stockee) {
  FClasseProprietaire = ClasseProprietaire;
  FLibelle = Libelle;
  FNomDuType = MajusculesAscii(NomDuType);
  FType = Type;
  FClasse = Classe;
  FStockee = Stockee;
}

void TProprietePubliee::InitialiserDepuisInfo(const TClasse* ClasseProprietaire, const TypeInfoPropriete& Info) {
  // Info.Classe is a function and is called only for a tkClass entry that supplies one; any other
  // property gets the root class, so FClasse is not null after this.
  const TClasse* Classe = Info.Genre == tkClass && Info.Classe ? &Info.Classe() : ClasseRacine();
  Initialiser(ClasseProprietaire, Info.Nom, Info.NomDuType, Info.Genre, Classe, Info.Stockee);
}

std::unique_ptr<TProprietePubliee> TProprietePubliee::CreerDepuisInfo(const TClasse& ClasseElement,
                                                                      const TClasse* ClasseProprietaire,
                                                                      const TypeInfoPropriete& Info) {
  std::unique_ptr<TObjetInterfacable> Objet = ClasseElement.Creer();
  auto* Descripteur = dynamic_cast<TProprietePubliee*>(Objet.get());
  if (Descripteur == nullptr) throw std::bad_cast();
  // Ownership moves only once the cast has succeeded; before that, Objet still frees an object of
  // the wrong class when the exception leaves.
  Objet.release();
  std::unique_ptr<TProprietePubliee> Resultat(Descripteur);
  // A virtual call on the finished object, so a descendant's own InitialiserDepuisInfo fills its
  // extra fields.
  Resultat->InitialiserDepuisInfo(ClasseProprietaire, Info);
  return Resultat;
}

void TProprietePubliee::Ecrire(IFormatter& Formatter, const TClasse* Parametre) {
  TCustomSerializable::Ecrire(Formatter, Parametre);
  Formatter.EcrireChaine(NomDeClasse(FClasseProprietaire));
  Formatter.EcrireChaine(FLibelle);
  Formatter.EcrireChaine(FNomDuType);
  // The kind has to come before the class name, because Lire uses it to decide whether a class
  // name follows.
  Formatter.EcrireEntier(FType);
  if (FType == tkClass) Formatter.EcrireChaine(NomDeClassePropriete(FClasse));
}

// Everything is read into locals and the descriptor's own fields are assigned at the end, so a
// refused kind leaves them as they were. FStockee is not in the stream and keeps its value.
void TProprietePubliee::Lire(IFormatter& Formatter, const TClasse* Parametre) {
  TCustomSerializable::Lire(Formatter, Parametre);
  const std::string NomProprietaire = TMethodesLectureFlux::LireChaine(Formatter);
  std::string Libelle = TMethodesLectureFlux::LireChaine(Formatter);
  std::string NomDuType = TMethodesLectureFlux::LireChaine(Formatter);
  const int32_t Type = TMethodesLectureFlux::LireEntier(Formatter);
  // Checked as an Int32 before the cast to the one-byte enumeration: 17 passes, 18 is refused, and
  // 263 would otherwise be cut down to 7, a class.
  if (Type < 0 || Type >= NombreGenresTypes) TMethodesLectureFlux::Refuser("genre de type inconnu");
  // Starts from the present class, which therefore also stays for kinds that carry no class name.
  const TClasse* Classe = FClasse;
  if (Type == tkClass) {
    const std::string NomClasse = TMethodesLectureFlux::LireChaine(Formatter);
    if (NomClasse != NomTObject) Classe = TGestionnaireNomsDeClasse::Chercher(NomClasse);
  }
  FClasseProprietaire = TGestionnaireNomsDeClasse::Chercher(NomProprietaire);
  FLibelle = std::move(Libelle);
  FNomDuType = std::move(NomDuType);
  FType = static_cast<TTypeKind>(Type);
  FClasse = Classe;
}

std::string TProprietePubliee::TracerProprietes(TCustomTraceur* Traceur) const {
  std::string Texte = Traceur->TracerValeur("Libelle", FLibelle);
  Texte += Traceur->TracerValeur("NomDuType", FNomDuType);
  Texte += Traceur->TracerValeur("Type", NomGenreType(FType));
  if (FType == tkClass) Texte += Traceur->TracerValeur("Classe", NomDeClassePropriete(FClasse));
  return Texte;
}

std::string TProprietePubliee::Decrire() const { return Tracer(false, nullptr); }

std::string TProprietePubliee::Decrire(const TProprietePubliee* Descripteur) {
  return Descripteur ? Descripteur->Decrire() : "NULL";
}

// --- TListeProprietesPubliees --------------------------------------------------------------------

namespace {
constexpr int32_t ElementsParPageListe = 32;
}

TListeProprietesPubliees::TListeProprietesPubliees() : TArrayOfTObject(ElementsParPageListe, true, false) {}

TListeProprietesPubliees::TListeProprietesPubliees(const TClasse* Classe, const TClasse* ClasseElement)
    : TListeProprietesPubliees(Classe, ClasseElement, false) {}

TListeProprietesPubliees::TListeProprietesPubliees(const TClasse* Classe, const TClasse* ClasseElement,
                                                   bool LibererElements)
    : TArrayOfTObject(ElementsParPageListe, true, LibererElements),
      FClasse(Classe),
      FClasseElement(ClasseElement ? ClasseElement : &ClasseDe<TProprietePubliee>()) {
  // While this runs the object is not yet a descendant, so overrides made by descendants are not
  // reached. They vary the descriptors through ClasseElement, or afterwards with
  // RemplacerPropriete.
  Construire();
}

TListeProprietesPubliees::~TListeProprietesPubliees() = default;

// Null stands for a position out of range, an empty cell or an element that is not a descriptor.
TProprietePubliee* TListeProprietesPubliees::Propriete(int32_t Position) const {
  if (Position < 0 || Position >= GetNombreElements()) return nullptr;
  return dynamic_cast<TProprietePubliee*>(GetElement(Position));
}

bool TListeProprietesPubliees::RemplacerPropriete(int32_t Position, std::unique_ptr<TProprietePubliee> Descripteur) {
  TProprietePubliee* Ancien = Propriete(Position);
  if (!Ancien || !Descripteur) return false;
  TObjetInterfacable* Nouveau = Descripteur.release();
  // An owning array frees the former one itself.
  SetCellule(Nouveau, IndicePhysique(Position));
  if (GetLibererElements()) return true;
  // The new descriptor is entered before the search, since growing the vector would invalidate an
  // iterator already found. Erasing the former entry destroys it, which is possible only now that
  // its cell points elsewhere. A former descriptor not held in FPossedes is left alone.
  FPossedes.emplace_back(Nouveau);
  const auto Possede = std::find_if(FPossedes.begin(), FPossedes.end(),
                                    [Ancien](const auto& Objet) { return Objet.get() == Ancien; });
  if (Possede != FPossedes.end()) FPossedes.erase(Possede);
  return true;
}

// Empty cells are skipped, so an empty list answers true; a single element held by somebody else
// is enough for false.
bool TListeProprietesPubliees::PossedeElements() const {
  if (GetLibererElements()) return true;
  for (int32_t Position = 0; Position < GetNombreElements(); ++Position) {
    const TObjetInterfacable* Element = GetElement(Position);
    if (!Element) continue;
    const bool Possede = std::any_of(FPossedes.begin(), FPossedes.end(),
                                     [Element](const auto& Objet) { return Objet.get() == Element; });
    if (!Possede) return false;
  }
  return true;
}

void TListeProprietesPubliees::VerifierElement(int32_t Position) const {
  const TObjetInterfacable* Element = GetElement(Position);
  // A null element fails as well, having no class to compare.
  if (Element == nullptr || !Element->Classe().HeriteDe(*FClasseElement)) throw std::bad_cast();
}

void TListeProprietesPubliees::Construire() {
  if (FClasse == nullptr) return;
  // Made first, kept if the list does not free its elements itself.
  auto Garder = [this](std::unique_ptr<TProprietePubliee> Descripteur) {
    // The cell receives the pointer while Descripteur still owns it; ownership then goes to
    // exactly one side, the array or FPossedes.
    Ajouter(Descripteur.get());
    if (GetLibererElements()) Descripteur.release();
    else FPossedes.push_back(std::move(Descripteur));
  };
  // The position the next property will take. With specifiers none, 3 and 1, the first property
  // goes to 0, blanks fill 1 and 2, the second goes to 3, and the third, whose index is already
  // passed, goes to 4.
  int32_t Position = 0;
  // Ancestors' properties come first, so those a descendant adds do not shift the positions of
  // inherited ones.
  for (const TypeInfoPropriete* Info : ProprietesPubliees(*FClasse)) {
    // Gaps up to the index specifier; a repeated or backward one takes the running position.
    for (; Info->Index != TypeInfoPropriete::SansIndex && Position < Info->Index; ++Position) {
      if (Position < GetNombreElements()) {
        VerifierElement(Position);
      } else {
        std::unique_ptr<TObjetInterfacable> Vide = FClasseElement->Creer();
        auto* Descripteur = dynamic_cast<TProprietePubliee*>(Vide.get());
        if (Descripteur == nullptr) throw std::bad_cast();
        Vide.release();
        std::unique_ptr<TProprietePubliee> Propre(Descripteur);
        // A blank names FClasse as its owner, unlike a default descriptor, and is filled without
        // the virtual InitialiserDepuisInfo, there being no property to describe.
        Propre->Initialiser(FClasse, "", "", tkUnknown, ClasseRacine(), false);
        Garder(std::move(Propre));
      }
    }
    if (Position < GetNombreElements()) VerifierElement(Position);
    else Garder(TProprietePubliee::CreerDepuisInfo(*FClasseElement, FClasse, *Info));
    ++Position;
  }
}

void TListeProprietesPubliees::Ecrire(IFormatter& Formatter, const TClasse* Parametre) {
  // Tested before anything is written, so a refused list leaves no partial form in the stream. The
  // message literal is split after \xE9 because the following "e" would be taken as another
  // hexadecimal digit.
  if (FClasse == nullptr || FClasseElement == nullptr)
    throw std::logic_error("liste de propri\xE9t\xE9s publi\xE9" "es sans classe");
  TArrayOfTObject::Ecrire(Formatter, Parametre);
  Formatter.EcrireChaine(FClasse->Nom());
  Formatter.EcrireChaine(FClasseElement->Nom());
}

void TListeProprietesPubliees::Lire(IFormatter& Formatter, const TClasse* Parametre) {
  // The former descriptors are set aside rather than freed, so that a failed array read can give
  // them back to FPossedes. After a successful one they are freed when this method ends.
  std::vector<std::unique_ptr<TObjetInterfacable>> Anciens = std::move(FPossedes);
  FPossedes.clear();
  try {
    TArrayOfTObject::Lire(Formatter, Parametre);
  } catch (...) {
    FPossedes = std::move(Anciens);
    throw;
  }
  // Done before the two names are read: if one of those reads throws, the new descriptors already
  // have an owner.
  AdopterElements();
  // Same order as in Ecrire, the described class and then the element class. An unregistered name
  // gives null, and Ecrire then refuses the list.
  FClasse = TGestionnaireNomsDeClasse::Chercher(TMethodesLectureFlux::LireChaine(Formatter));
  FClasseElement = TGestionnaireNomsDeClasse::Chercher(TMethodesLectureFlux::LireChaine(Formatter));
}

// Must run once per read, with FPossedes emptied beforehand; a second pass would give each
// descriptor two owners.
void TListeProprietesPubliees::AdopterElements() {
  if (GetLibererElements()) return;
  // Every object read is new and held once.
  for (int32_t Position = 0; Position < GetNombreElements(); ++Position)
    if (TObjetInterfacable* Element = GetElement(Position)) FPossedes.emplace_back(Element);
}

// Needed before a list is read, since its element class is found again by its registered name.
void InitialiserUniteProprietesPubliees() {
  EnregistrerClasseSerialisable<TProprietePubliee>();
  EnregistrerClasseSerialisable<TListeProprietesPubliees>();
}
