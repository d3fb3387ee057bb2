#!/usr/bin/env python3
"""Checks that the French language module holds a text for every key the code asks for.

A key is asked for where a string literal is the key given to `TraduireCle` or `Traduire`, or is
marked `CLE("...")` (keys kept as data in tables). Comments are skipped, so an example in a comment
is not a key. Literals are read as the program reads them: Windows-1252 bytes, with their C++
escapes and adjacent literals joined; a key literal holding a character outside ASCII unescaped is
refused, since its bytes would be UTF-8 and never match.

The module is read as XML. The check fails, listing each fault, on a key of the code missing from
the module, on a key present twice in the module (the dictionary would answer the first one and
hide the second), on two keys that differ only in case but not in text (the dictionary's key index
ignores case) and on an empty text. It prints the number of keys of the module.

Usage: verifier-cles.py [--racine DOSSIER] [--module FICHIER]
Exit status: 0 when everything is right, 1 when a fault was found, 2 when the module cannot be read.
Standard library only.
"""

import argparse
import os
import re
import sys
import xml.etree.ElementTree as ET

EXTENSIONS = (".h", ".hpp", ".cpp", ".cc")
# Test, benchmark and fuzz programs ask for keys on purpose that no module holds; build folders hold
# copies. Only the program's own source folders count.
DOSSIERS_EXCLUS = {"tests", "bench", "fuzz", "build", "langues", "docs", "scripts", "cmake"}

APPEL = re.compile(r"\b(?:TraduireCle|Traduire|CLE)\s*\(\s*$")
ECHAPPEMENTS_SIMPLES = {"n": 10, "t": 9, "r": 13, "a": 7, "b": 8, "f": 12, "v": 11,
                        "\\": 92, "'": 39, '"': 34, "?": 63, "0": 0}


class ErreurLitteral(Exception):
    pass


def decoder_litteral(corps):
    """The bytes of one C++ string literal body (without its quotes)."""
    octets = bytearray()
    i = 0
    while i < len(corps):
        c = corps[i]
        if c != "\\":
            if ord(c) > 0x7F:
                raise ErreurLitteral("caractère hors ASCII non échappé")
            octets.append(ord(c))
            i += 1
            continue
        i += 1
        if i >= len(corps):
            raise ErreurLitteral("échappement inachevé")
        c = corps[i]
        if c == "x":
            m = re.match(r"[0-9A-Fa-f]+", corps[i + 1:])
            if not m:
                raise ErreurLitteral("échappement \\x sans chiffre")
            octets.append(int(m.group(0), 16) & 0xFF)
            i += 1 + len(m.group(0))
        elif c in "01234567":
            m = re.match(r"[0-7]{1,3}", corps[i:])
            octets.append(int(m.group(0), 8) & 0xFF)
            i += len(m.group(0))
        elif c in ECHAPPEMENTS_SIMPLES:
            octets.append(ECHAPPEMENTS_SIMPLES[c])
            i += 1
        else:
            raise ErreurLitteral("échappement \\" + c + " inconnu")
    return bytes(octets)


def lexemes(texte):
    """The C++ text as a list of (kind, value, line): "code" runs and "chaine" literal bodies;
    comments, character literals and raw strings are dropped."""
    resultat = []
    code = []
    ligne = 1
    debut_code = 1
    i = 0
    n = len(texte)

    def vider():
        if code:
            resultat.append(("code", "".join(code), debut_code))
            code.clear()

    while i < n:
        c = texte[i]
        if texte.startswith("//", i):
            fin = texte.find("\n", i)
            i = n if fin < 0 else fin
            code.append(" ")
        elif texte.startswith("/*", i):
            fin = texte.find("*/", i + 2)
            fin = n if fin < 0 else fin + 2
            ligne += texte.count("\n", i, fin)
            i = fin
            code.append(" ")
        elif c == '"' and re.search(r"(?:^|[^A-Za-z0-9_])(?:u8|u|U|L)?R$", "".join(code[-4:])):
            # Raw string: R"delim( ... )delim"; never a key of this code, skipped whole.
            ouverture = texte.find("(", i)
            delim = texte[i + 1:ouverture]
            fin = texte.find(")" + delim + '"', ouverture)
            fin = n if fin < 0 else fin + len(delim) + 2
            ligne += texte.count("\n", i, fin)
            i = fin
            code.append(" ")
        elif c == '"':
            vider()
            j = i + 1
            while j < n and texte[j] != '"':
                if texte[j] == "\\":
                    j += 1
                if j < n and texte[j] == "\n":
                    break
                j += 1
            resultat.append(("chaine", texte[i + 1:j], ligne))
            i = j + 1
            debut_code = ligne
        elif c == "'":
            j = i + 1
            while j < n and texte[j] != "'" and texte[j] != "\n":
                if texte[j] == "\\":
                    j += 1
                j += 1
            i = j + 1
            code.append(" ")
        else:
            if not code:
                debut_code = ligne
            if c == "\n":
                ligne += 1
            code.append(c)
            i += 1
    vider()
    return resultat


def cles_du_fichier(chemin, texte):
    """[(key, line)] asked for in one source file, and [(line, reason)] for unreadable key literals."""
    cles = []
    fautes = []
    elements = lexemes(texte)
    k = 0
    while k < len(elements):
        genre, valeur, ligne = elements[k]
        if genre == "code" and APPEL.search(valeur) and k + 1 < len(elements) and elements[k + 1][0] == "chaine":
            morceaux = []
            k += 1
            ligne = elements[k][2]
            # Adjacent literals ("plac\xE9" "3") are one literal.
            while k < len(elements):
                g, v, l = elements[k]
                if g == "chaine":
                    morceaux.append(v)
                    k += 1
                elif g == "code" and not v.strip():
                    k += 1
                else:
                    break
            try:
                octets = b"".join(decoder_litteral(m) for m in morceaux)
                cles.append((octets.decode("cp1252", errors="strict"), ligne))
            except (ErreurLitteral, UnicodeDecodeError) as e:
                fautes.append((ligne, str(e)))
            continue
        k += 1
    return cles, fautes


def fichiers_sources(racine):
    for dossier, sous_dossiers, fichiers in os.walk(racine):
        sous_dossiers[:] = sorted(d for d in sous_dossiers
                                  if not d.startswith(".") and not d.startswith("build")
                                  and not (dossier == racine and d in DOSSIERS_EXCLUS))
        for f in sorted(fichiers):
            if f.endswith(EXTENSIONS):
                yield os.path.join(dossier, f)


def lire_module(chemin):
    """{key: [texts]} of the module, in document order."""
    arbre = ET.parse(chemin)
    racine = arbre.getroot()
    if racine.tag != "chaines":
        raise ValueError("l'élément racine est <%s>, <chaines> attendu" % racine.tag)
    cles = {}
    for chaine in racine.iter("chaine"):
        cle = chaine.get("cle")
        if cle is None:
            raise ValueError("un élément <chaine> n'a pas d'attribut cle")
        cles.setdefault(cle, []).append(chaine.text or "")
    return cles


def main():
    ici = os.path.dirname(os.path.abspath(__file__))
    parseur = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parseur.add_argument("--racine", default=os.path.dirname(ici), help="dossier du projet")
    parseur.add_argument("--module", help="module de langue (par défaut langues/fr.chaines)")
    args = parseur.parse_args()
    racine = os.path.abspath(args.racine)
    module = args.module or os.path.join(racine, "langues", "fr.chaines")

    try:
        textes = lire_module(module)
    except (OSError, ET.ParseError, ValueError) as e:
        print("verifier-cles: module illisible %s : %s" % (module, e), file=sys.stderr)
        return 2

    fautes = []
    demandees = {}
    for chemin in fichiers_sources(racine):
        with open(chemin, encoding="utf-8", errors="replace") as f:
            texte = f.read()
        relatif = os.path.relpath(chemin, racine)
        cles, illisibles = cles_du_fichier(chemin, texte)
        for ligne, motif in illisibles:
            fautes.append("%s:%d: clé illisible (%s)" % (relatif, ligne, motif))
        for cle, ligne in cles:
            demandees.setdefault(cle, "%s:%d" % (relatif, ligne))

    for cle, ou in sorted(demandees.items(), key=lambda e: e[1]):
        if cle not in textes:
            fautes.append("%s: clé sans texte dans le module : %r" % (ou, cle))
    for cle, liste in textes.items():
        if len(liste) > 1:
            fautes.append("clé présente %d fois dans le module : %r" % (len(liste), cle))
        if any(not t.strip() for t in liste):
            fautes.append("texte vide dans le module : %r" % cle)
    # The dictionary's key index ignores case: of two keys that differ only in case, the first
    # stored answers both, so they must say the same.
    par_casse = {}
    for cle, liste in textes.items():
        par_casse.setdefault(cle.lower(), []).append((cle, liste[0]))
    for groupe in par_casse.values():
        if len({texte for _, texte in groupe}) > 1:
            fautes.append("clés égales à la casse près, de textes différents : %s"
                          % ", ".join(repr(cle) for cle, _ in groupe))

    print("verifier-cles: %d clés dans le module, %d demandées par le code" % (len(textes), len(demandees)))
    if fautes:
        for faute in fautes:
            print("verifier-cles: " + faute, file=sys.stderr)
        print("verifier-cles: %d faute(s)" % len(fautes), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
