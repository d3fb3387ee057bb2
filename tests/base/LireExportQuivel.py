#!/usr/bin/python3
"""Reads the nineteen dBase files of an export for Quivel with dbfread, a reader that owes nothing to
the server's writer, and checks what a reader relies on before any value: the files are all there,
each field's name, type, length and decimals are those of its table, the header's lengths and
record count agree with the file's size and the file ends with 0x1A.

Usage: LireExportQuivel.py FOLDER. Prints one line per value, tab-separated, for the test to check:
    file <name> <record count>
    value <name> <row from 1> <field> <value>   (empty for a blank field, dates as yyyymmdd)
Exit status: 0 read and checked; 1 a check failed (told on stderr); 77 dbfread is not installed.
"""
import os
import struct
import sys

try:
    import dbfread
except ImportError:
    print("python3-dbfread is not installed (scripts/install-deps installs it)", file=sys.stderr)
    sys.exit(77)


def champs(texte):
    """'IDENT N6, CODE C16' -> [('IDENT', 'N', 6)]"""
    resultat = []
    for element in texte.split(","):
        nom, genre = element.split()
        resultat.append((nom, genre[0], int(genre[1:])))
    return resultat


JOURS = "LUNDI N1, MARDI N1, MERCREDI N1, JEUDI N1, VENDREDI N1, SAMEDI N1, DIMANCHE N1"
SEMAINES = ", ".join("D_%d N1" % n for n in range(1, 53))
GROUPES = ", ".join("IG%d N6" % n for n in range(1, 11))

# The files in the order they are written, with their fields in declaration order.
FICHIERS = [
    ("TYX_MATIERE.DBF", "IDENT N6, CODE C16, LIBELLE C30, LIBLONG C65, MH N10, MHHEBDO N10, COULEUR N10"),
    ("TYX_CIVILITE.DBF", "IDENT N6, NOM C5"),
    ("TYX_DISCIPLINE.DBF", "IDENT N6, CODE C19, LIBELLE C19"),
    ("TYX_PONDERATION.DBF", "IDENT N6, VALEUR N4"),
    ("TYX_PROFESSEUR.DBF", "IDENT N6, CIVILITE N6, NOM C30, PRENOM C30, QUOTITE N6, MH N10, STATUT C12, "
                           "INFOSPROF C10, NBOCCUR N5"),
    ("TYX_GROUPE.DBF", "IDENT N6, NOM C30, EFFECTIF N4"),
    ("TYX_CLASSE.DBF", "IDENT N6, NOM C30, EFFECTIF N3, NIVEAUCP N2, PPRINCIP1 N6, PPRINCIP2 N6, MH N10"),
    ("TYX_PARTITION.DBF", "IDENT N6, NOM C30, CLASSE N6"),
    ("TYX_PARTIE.DBF", "IDENT N6, NOM C30, EFFECTIF N3, PARTITION N6"),
    ("TYX_SALLE.DBF", "IDENT N6, NOM C30, CAPACITE N3, NBOCCUR N5"),
    ("TYX_RELATIONRESSOURCE.DBF", "IDENT N6, RESSOURCE1 N6, GENRE1 C15, RESSOURCE2 N6, GENRE2 C15, PARTITION N6"),
    ("TYX_COURS.DBF", "IDENT N6, STATUT C20, ETAT C10, PLACEMN N10, DUREEMN N10, PLACE N10, DUREE N10, "
                      "PERIODE C15, MATIERE N6, DISCIPLINE N6, MODEREPART C15, PARENTE C15, COURSPERE N6, "
                      "PONDERAT N6, " + SEMAINES),
    ("TYX_RELATIONCOURS.DBF", "IDENT N6, RESSOURCE N6, GENRE C15, COURS N6, NOMGROUPE C16, MATIERE N6, "
                              "ALTERNANCE N6, PONDERAT N6, OBLIGAT N1"),
    ("TYX_JOURFERIE.DBF", "IDENT N6, DEBUT D8, FIN D8"),
    ("TYX_CONSTANTE.DBF", "PREMDATE D8, DERDATE D8, " + JOURS + ", DEBPENSION N2, FINPENSION N2, PLACEPARJ N6, "
                          "PLACEPARH N6, DEBMNPENSI N5, FINMNPENSI N5, VERPROD C255, VERVERS N4, VERSOUS N4, "
                          "VERREAL N4, VERSSRE N4, IMPDATE D8"),
    ("TYX_LIBELLEHEURE.DBF", "STRHEURDEB C6, HEUREDEB D8, ECRANDEB N1, IMPRDEB N1, STRHEURFIN C6, HEUREFIN D8, "
                             "ECRANFIN N1, IMPRFIN N1, NOMSEQ C6, ECRANSEQ N1, IMPRSEQ N1, AFFICHSEQ N1"),
    ("TYX_LIEU.DBF", "NDEP N6, PAYS C30, LIBELLE C30"),
    ("TYX_PAYS.DBF", "CODE C3, NOM C30, NAT C30"),
    ("TYX_ELEVE.DBF", "IDENT N6, NOM C25, PRENOM C25, NNA C16, DATEN D8, LIEUN C30, NAT C30, SEXE N1, RED N1, "
                      "MAIL C60, ICLASSE N6, " + GROUPES),
]

erreurs = []


def verifier_octets(chemin, attendus):
    with open(chemin, "rb") as f:
        octets = f.read()
    if len(octets) < 34 or octets[0] != 0x03 or octets[1:4] != b"\x5f\x04\x1c":
        erreurs.append("%s: header does not begin 03 5F 04 1C" % chemin)
        return
    nombre, entete, longueur = struct.unpack_from("<IHH", octets, 4)
    if entete != 34 + 32 * len(attendus):
        erreurs.append("%s: header length %d" % (chemin, entete))
    if longueur != 1 + sum(l for _, _, l in attendus):
        erreurs.append("%s: record length %d" % (chemin, longueur))
    if octets[entete - 2:entete] != b"\x0d\x00":
        erreurs.append("%s: no 0D 00 after the descriptors" % chemin)
    if len(octets) != entete + nombre * longueur + 1 or octets[-1] != 0x1A:
        erreurs.append("%s: %d bytes for %d records, or no 0x1A at the end" % (chemin, len(octets), nombre))
    for i in range(nombre):
        if octets[entete + i * longueur] != 0x20:
            erreurs.append("%s: record %d is not flagged with a space" % (chemin, i + 1))


def texte(valeur):
    if valeur is None:
        return ""
    if hasattr(valeur, "strftime"):
        return valeur.strftime("%Y%m%d")
    return str(valeur)


def main():
    sys.stdout.reconfigure(encoding="utf-8")
    dossier = sys.argv[1]
    for nom, declaration in FICHIERS:
        chemin = os.path.join(dossier, nom)
        if not os.path.isfile(chemin):
            erreurs.append("%s is missing" % nom)
            continue
        attendus = champs(declaration)
        verifier_octets(chemin, attendus)
        table = dbfread.DBF(chemin, encoding="cp850", char_decode_errors="strict", load=True)
        lus = [(c.name, c.type, c.length) for c in table.fields]
        if lus != attendus:
            erreurs.append("%s: fields %r, expected %r" % (nom, lus, attendus))
        decimales = [c.name for c in table.fields if c.decimal_count != 0]
        if decimales:
            erreurs.append("%s: fields with decimals %r" % (nom, decimales))
        print("file\t%s\t%d" % (nom, len(table.records)))
        for rang, ligne in enumerate(table.records, 1):
            for champ, valeur in ligne.items():
                print("value\t%s\t%d\t%s\t%s" % (nom, rang, champ, texte(valeur)))
    for e in erreurs:
        print(e, file=sys.stderr)
    return 1 if erreurs else 0


if __name__ == "__main__":
    sys.exit(main())
