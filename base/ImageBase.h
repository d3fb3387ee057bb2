// The base as one stream: the image a client receives when it opens the served base, a whole base
// a client sends back, and one file of the base sent or replaced.
//
// Image (little-endian): 256 bytes, the base's path with ".SMP" as a ShortString[255] (length byte,
// characters, zeros); the header file as an embedded stream (Int32 n, then n bytes); then each
// table file in table-number order 1 to 42, as an embedded stream of its bytes exactly as on disk
// (slot 0 and free slots included). A base received from a client has no leading name: it starts
// with the header's embedded stream. One file (kind 1) is one embedded stream, or an Int32 0 alone
// when the file does not exist.
//
// How it fails. A stream comes from a peer: every size is checked against the bytes left, and a
// received base changes nothing until it is whole and its header is one this program writes (same
// version, decoded without refusal); on any failure the served base stays as it was. A received
// file replaces a file of the base's folder through a temporary file synced and renamed; it never
// replaces the header, a table file or the log, which the running base holds in its own layout.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Flux.h"

// The kinds of stream of the data server.
inline constexpr uint8_t GenreStreamImageBase = 0;
inline constexpr uint8_t GenreStreamFichierBase = 1;
// The room of the leading name of an image.
inline constexpr size_t TailleNomImageBase = 256;

// Writes the image of the open base into Flux from its position: the missing table files are made
// first (nothing is written when that fails), the header is read from the current ".SMP" of
// NomBase by name. False, nothing more written, when rows wait to be written to their files
// (the files would miss answered changes), a file beyond the Int32 sizes, or a table file that
// cannot be read.
bool EcrireImageBase(TFlux& Flux, const std::string& NomBase);
// The image of the open base as one zlib stream at level Niveau, into Compresse: made from the files
// a block at a time (no copy of the whole image), and kept until the base's files change, so that
// the next client asking gets it at once (a copy of the kept bytes). False, traced, as
// `EcrireImageBase`.
bool ImageBaseCompressee(const std::string& NomBase, int Niveau, std::vector<uint8_t>& Compresse);
// Lets the kept image go.
void OublierImageBaseCompressee();
// The level of the image sent to clients: the image is kept compressed, so its cost is paid once a
// change, while every client's transfer pays for its size (bench/OuvertureBase_bench.cpp prints
// levels 1, 6 and 9).
inline constexpr int NiveauCompressionImage = 6;
// Replaces the open base by the base in Flux (from its position, no leading name): the header
// first, then each table's rows, slot 0 and all-0xFF slots passed by, each slot through the table's
// load converter. Nothing is written to disk. False, the served base as it was, when the stream is
// cut, a size is negative or beyond the bytes left, the header is refused by the reader or was
// written by another version than this program's.
bool ChargerBaseDepuisStream(TFlux& Flux);

// Writes the image in Image (with its leading name, as a client receives it) as a base of its own
// named NomBase: each table file the image holds beside NomBase's ".SMP" header, the header last, so
// that a write cut short leaves no header naming missing files; a table file of a former base there
// that the image lacks is removed. Each file is put in place at once, private to its account.
// False, with the path or the fault in Raison and no header written, for an image cut short, a size
// negative or beyond the bytes left, bytes after its last file, a base in use by a server, or a
// write that failed.
bool EcrireBaseDepuisImage(std::span<const uint8_t> Image, const std::string& NomBase, std::string& Raison);

// Whether Code may name a file of the base sent or received: 1 to 3 ASCII letters or digits.
bool CodeFichierBaseValide(std::string_view Code);
// Whether a received file may replace NomBase's file of extension Code: not the header, a table
// file or the log.
bool FichierBaseRecevable(std::string_view Code);
// Writes NomBase's file of extension Code as an embedded stream (an Int32 0 when it does not
// exist). False for an invalid code or a file that cannot be read.
bool EcrireFichierBase(TFlux& Flux, const std::string& NomBase, std::string_view Code);
// Replaces NomBase's file of extension Code by the next embedded stream of Flux. False, the file
// untouched, for an invalid or refused code, a cut stream, or a write that failed.
bool LireFichierBase(TFlux& Flux, const std::string& NomBase, std::string_view Code);

// The data server's stream events, as the console answers them. Preparing: kind 0, the image of
// the open base under `NomBaseCourante`; kind 1, the file of extension Code; other kinds nothing
// (True). Reading: kind 0, the base rebuilt from the stream then saved; kind 1, that file replaced
// (under the data server's base name, `ConsoleBase().NomBaseServeur()`); always True (the stream
// was taken); failures are traced.
bool ServeurDonneesSurPreparerStream(std::vector<uint8_t>& Stream, std::string_view Code, uint8_t Genre);
// The image of kind 0 already compressed (`ImageBaseCompressee` at `NiveauCompressionImage`); False
// for the other kinds and when it cannot be made (the stream is then left to the event above).
bool ServeurDonneesSurPreparerStreamCompresse(std::vector<uint8_t>& Compresse, uint8_t Genre);
bool ServeurDonneesLireStream(std::vector<uint8_t>& Stream, std::string_view Code, uint8_t Genre);
