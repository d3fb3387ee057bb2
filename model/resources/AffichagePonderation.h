// The value of a weighting written for people, in one of ten display modes.
//
// A weighting's value is an amount of time in units of 1/36000 hour (tenths of a second; 36000, one
// hour, is the neutral weighting; model/tables/Ponderations.h). People read it as a duration, a
// fraction of an hour or a decimal number of hours, as they choose:
//
//   mode  text of the value V                                  54000 gives
//    1    V                                                    54000
//    2    whole minutes, V × 60 div 36000                      90
//    3    hours, minutes, seconds and tenths, each format      1h30 (the language's formats)
//         keeping only what is not zero
//    4    hours and minutes, seconds dropped                   1h30
//    5    V "/36000"                                           54000/36000
//    6    V/36000 reduced by 2, 3 and 5: "n/d", or n when d=1   3/2
//    7    that n                                               3
//    8    that d                                               2
//    9    V / 36000 with three decimals                        1,500
//   10    as 9, then `SuffixeValeurArrondie` when rounded      1,500
//
// Mode 0 is `ModeAffichagePonderationParDefaut`; modes 11 to 255 write nothing and leave the text
// as it was. The formats of modes 3 and 4 are the language's texts of "SupAffPonderationFormatH",
// "...HM", "...HMS" and "...HMSD", given 64-bit hours, minutes, seconds and tenths in that order;
// modes 9 and 10 use the configured decimal separator (runtime/TexteReel.h).
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/tables/Ponderations.h"

// The mode that mode 0 stands for.
extern uint8_t ModeAffichagePonderationParDefaut;
inline constexpr uint8_t ModeAffichagePonderationInitial = 6;
// What mode 10 puts after a value its three decimals do not show exactly: the horizontal ellipsis
// of Windows-1252.
inline constexpr std::string_view SuffixeValeurArrondie = "\x85";

// The text of the value of Ponderation in Mode (see above) into Texte; Texte unchanged for modes
// 11 to 255.
void TexteValeurPonderation(const TypePonderation& Ponderation, uint8_t Mode, std::string& Texte);
// The same for the current weighting; with SansHeureEntiere, a value of exactly one hour (36000)
// gives the empty text. Without a current weighting the text is empty.
void TexteValeurPonderationCourante(uint8_t Mode, bool SansHeureEntiere, std::string& Texte);
// Texte := empty, then the text of weighting record Enregistrement as the routine above writes it,
// when that record exists; the current weighting is kept.
void TexteValeurPonderationDeLigne(uint32_t Enregistrement, uint8_t Mode, bool SansHeureEntiere,
                                   std::string& Texte);
