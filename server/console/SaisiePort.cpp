/*
 * Lets a person type a port, as a number or a service name, in a list cell or a rectangle, and
 * decides whether to keep it. Both entry functions edit a copy, pass it to AccepterPortSaisi and
 * write it back only if accepted. That function relies on ClasserPort for the class and shows the
 * matching message; an invalid number is the one class it refuses.
 */
#include "server/console/SaisiePort.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "objectdb/localisation/Traduction.h"
#include "platform/Sockets.h"
#include "runtime/Dialogues.h"
#include "runtime/Formatage.h"
#include "ui/Saisies.h"

namespace {

constexpr int LongueurPort = 30;
constexpr int32_t PremierPortPrive = 49152;
constexpr int32_t DernierPort = 65535;

// The value of a text of digits with an optional sign, saturated to 64 bits; none for anything else.
std::optional<int64_t> NombreSature(std::string_view Texte) {
  bool Negatif = false;
  if (!Texte.empty() && (Texte.front() == '+' || Texte.front() == '-')) {
    Negatif = Texte.front() == '-';
    Texte.remove_prefix(1);
  }
  if (Texte.empty() || !std::all_of(Texte.begin(), Texte.end(), [](char C) { return C >= '0' && C <= '9'; }))
    return std::nullopt;
  constexpr int64_t Borne = std::numeric_limits<int64_t>::max();
  int64_t Valeur = 0;
  for (char C : Texte) {
    const int Chiffre = C - '0';
    // Tested before multiplying, so the product can't overflow. After 922337203685477580, a 7
    // still fits and gives the largest value, while an 8 saturates.
    if (Valeur > (Borne - Chiffre) / 10) return Negatif ? std::numeric_limits<int64_t>::min() : Borne;
    Valeur = Valeur * 10 + Chiffre;
  }
  return Negatif ? -Valeur : Valeur;
}

TypeDonneeSaisie DonneePort(int32_t Mode) {
  // Kind 5 is free text for the in-place fields, as kind 0.
  return Mode == 0 ? static_cast<TypeDonneeSaisie>(5) : TypeDonneeSaisie::tdsTexte;
}

void Signaler(const std::string& Texte, TypeGenreMessage Genre) {
  TypeDemandeMessage Demande;
  Demande.Texte = Texte;
  Demande.Genre = Genre;
  AfficherMessage(Demande);
}

}  // namespace

// "80" is reserved, "50000" private, and "0", "-5" or "70000" invalid. Port is left untouched when
// the service is unknown, so callers must set it beforehand.
int32_t ClasserPort(std::string_view Texte, const char* NomProtocole, int32_t NumeroProtocole, int64_t& Port) {
  if (const std::optional<int64_t> Nombre = NombreSature(Texte)) {
    Port = *Nombre;
  } else {
    // A digit first is never a service name (PortDeTexte answers none for it).
    std::optional<uint16_t> Service =
        plateforme::PortDeTexte(Texte, NomProtocole && *NomProtocole ? NomProtocole : nullptr);
    // Second try with the protocol's number as text, "17" for UDP; skipped when the number is 0.
    if (!Service && NumeroProtocole > 0) Service = plateforme::PortDeTexte(Texte, std::to_string(NumeroProtocole).c_str());
    if (!Service) return ClassePortServiceInconnu;
    Port = *Service;
  }
  if (Port >= 1 && Port < PremierPortPrive) return ClassePortReserve;
  if (Port >= PremierPortPrive && Port <= DernierPort) return ClassePortPrive;
  return ClassePortInvalide;
}

const char* NomProtocolePort(int32_t Protocole) {
  switch (Protocole) {
    case ProtocolePortUdp:
      return "udp";
    case ProtocolePortTcp:
      return "tcp";
    default:
      return nullptr;
  }
}

// These are the standard IP protocol numbers; 0 means no second lookup in ClasserPort.
int32_t NumeroProtocolePort(int32_t Protocole) {
  switch (Protocole) {
    case ProtocolePortUdp:
      return 17;
    case ProtocolePortTcp:
      return 6;
    default:
      return 0;
  }
}

bool AccepterPortSaisi(std::string& Texte, int32_t Protocole) {
  // Spaces go before classing, so "80 80" is read as 8080. The caller's string is changed even
  // when the port is then refused.
  std::erase(Texte, ' ');
  int64_t Port = 0;
  switch (ClasserPort(Texte, NomProtocolePort(Protocole), NumeroProtocolePort(Protocole), Port)) {
    case ClassePortServiceInconnu:
      Signaler(FormaterTexte(TraduireCle("VclSaisiePortFormatServiceNonTrouve"), {Texte}),
              TypeGenreMessage::GM_Avertissement);
      // An unknown service name is only warned about, then kept.
      return true;
    case ClassePortInvalide:
      Signaler(FormaterTexte(TraduireCle("VclSaisiePortFormatPortInvalide"), {Port}), TypeGenreMessage::GM_Erreur);
      return false;
    case ClassePortReserve:
      Signaler(FormaterTexte(TraduireCle("VclSaisiePortFormatPortReserve"), {Port}),
              TypeGenreMessage::GM_Avertissement);
      return true;
    default:
      return true;
  }
}

void SaisirPortCellule(std::string& Texte, int32_t Protocole, IListeSaisie& Liste, int32_t Mode, bool& Resultat,
                       TypeCellule Cellule, int Colonne) {
  std::string Saisi = Texte;
  TypeToucheDeValidation Validation = TypeToucheDeValidation::tvAucune;
  // The check runs only after a validated entry, so a cancel shows no port message and leaves
  // Texte as it was.
  Resultat = SaisirDansCellule(Liste, DonneePort(Mode), Colonne, Cellule.Ligne, LongueurPort, 0, false, {},
                               Validation, Saisi) &&
             AccepterPortSaisi(Saisi, Protocole);
  if (Resultat) Texte = Saisi;
}

void SaisirPortRectangle(std::string& Texte, int32_t Protocole, QWidget& Controle, int32_t Mode, bool& Resultat,
                         const QRect& Rectangle) {
  std::string Saisi = Texte;
  TypeToucheDeValidation Validation = TypeToucheDeValidation::tvAucune;
  // Same order as in the cell version: entry, check, then the write to Texte.
  Resultat = SaisirDansRectangle(Controle, DonneePort(Mode), Rectangle, LongueurPort, 0, false, true, {},
                                 Validation, Saisi) &&
             AccepterPortSaisi(Saisi, Protocole);
  if (Resultat) Texte = Saisi;
}
