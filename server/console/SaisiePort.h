// A network port typed as a number or as the name of a service of the system's services database,
// over a list cell or a rectangle of a window, and the class of the port obtained.
//
// A text of digits (a sign allowed) is a number whatever its length: one beyond 32 bits is invalid,
// never looked up as a service name. A service name stays as typed in the caller's text: the
// settings that hold ports read either form.
#pragma once

#include <QRect>
#include <cstdint>
#include <string>
#include <string_view>

#include "ui/ListeTyx.h"

class IListeSaisie;
class QWidget;

// The protocols of an entry (any other value: none).
inline constexpr int32_t ProtocolePortUdp = 0;
inline constexpr int32_t ProtocolePortTcp = 1;

// The classes of a port.
inline constexpr int32_t ClassePortPrive = 0;           // 49152 to 65535
inline constexpr int32_t ClassePortServiceInconnu = 1;  // a name the services database lacks
inline constexpr int32_t ClassePortInvalide = 2;        // 0, negative or above 65535
inline constexpr int32_t ClassePortReserve = 3;         // 1 to 49151, well-known or registered

// The class of Texte, Port the number read or the service's port (saturated to 64 bits, left as it
// was for a name not found). A name is looked up under NomProtocole (null or empty: any protocol),
// then, when not found and NumeroProtocole is above 0, under that number written in decimal.
int32_t ClasserPort(std::string_view Texte, const char* NomProtocole, int32_t NumeroProtocole, int64_t& Port);

// The protocol's name and number for ClasserPort: "udp" 17, "tcp" 6, else null and 0.
const char* NomProtocolePort(int32_t Protocole);
int32_t NumeroProtocolePort(int32_t Protocole);

// What follows a validated entry: every blank taken out of Texte, then by class a message box and
// the answer: a name not found is told and accepted, an invalid port told and refused, a reserved
// one told and accepted, a private one accepted silently.
bool AccepterPortSaisi(std::string& Texte, int32_t Protocole);

// The entry of a port over cell (Colonne, Cellule.Ligne) of Liste, or over Rectangle of Controle: at
// most 30 characters, entry kind 5 in mode 0 (free text), text in any other mode. Resultat: False
// when the entry was cancelled or the port refused (Texte then as it was), True with the text
// blanks removed otherwise.
void SaisirPortCellule(std::string& Texte, int32_t Protocole, IListeSaisie& Liste, int32_t Mode, bool& Resultat,
                       TypeCellule Cellule, int Colonne);
void SaisirPortRectangle(std::string& Texte, int32_t Protocole, QWidget& Controle, int32_t Mode, bool& Resultat,
                         const QRect& Rectangle);
