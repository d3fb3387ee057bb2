#!/usr/bin/python3
"""An SMTP server for the tests of the mail: aiosmtpd on 127.0.0.1, on a free port it prints.

Started by a test with a folder of its own, it writes there:
  journal              one line per event: "connexion <port>", each command's verb ("EHLO",
                       "STARTTLS", "AUTH", "MAIL"...), "auth ok" / "auth refus", "message <n> <port>"
  message-<n>.eml      each message as received (dot-unstuffed)
  message-<n>.env      its envelope: "de <sender>" then "a <recipient>" lines
  message-<n>.entetes  the decoded headers (RFC 2047) as Windows-1252, "Name: value" lines
  message-<n>.html     the HTML part decoded (its bytes, as sent)
  message-<n>.piece-<k>  the k-th attached file decoded, and its name in .entetes as "Piece-<k>: name"
  cert.pem             with --tls, the certificate (made by openssl) the client is to trust
A file "delai-accueil" holding a number of seconds delays the greeting of the next connections.

Options: --dossier DIR (required), --tls (STARTTLS offered; AUTH only after it), --compte LOGIN:SECRET
(AUTH offered, in clear unless --tls). Prints "port <n>" once listening, then writes its own errors
to DIR/erreurs. Ends by itself when its parent goes, or after an hour.
"""
import argparse
import asyncio
import ctypes
import email
import email.policy
import functools
import os
import ssl
import subprocess
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


class Dossier:
    def __init__(self, chemin):
        self.chemin = chemin
        self.nombre = 0

    def fichier(self, nom):
        return os.path.join(self.chemin, nom)

    def noter(self, ligne):
        with open(self.fichier('journal'), 'a', encoding='utf-8') as f:
            f.write(ligne + '\n')


def entete(valeur):
    return str(valeur).encode('windows-1252', errors='replace')


class Gestionnaire:
    def __init__(self, dossier):
        self.dossier = dossier

    async def handle_DATA(self, server, session, envelope):
        d = self.dossier
        d.nombre += 1
        base = d.fichier('message-%d' % d.nombre)
        with open(base + '.eml', 'wb') as f:
            f.write(envelope.content)
        with open(base + '.env', 'w', encoding='utf-8') as f:
            f.write('de %s\n' % envelope.mail_from)
            for r in envelope.rcpt_tos:
                f.write('a %s\n' % r)
        message = email.message_from_bytes(envelope.content, policy=email.policy.default)
        lignes = []
        for nom in ('From', 'Sender', 'Reply-To', 'To', 'Cc', 'Bcc', 'Subject'):
            if message[nom] is not None:
                lignes.append(nom.encode() + b': ' + entete(message[nom]))
        k = 0
        for partie in message.walk():
            if partie.is_multipart():
                continue
            if partie.get_content_disposition() == 'attachment':
                k += 1
                with open(base + '.piece-%d' % k, 'wb') as f:
                    f.write(partie.get_payload(decode=True))
                lignes.append(b'Piece-%d: ' % k + entete(partie.get_filename()))
            elif partie.get_content_type() == 'text/html':
                lignes.append(b'Charset: ' + entete(partie.get_content_charset()))
                with open(base + '.html', 'wb') as f:
                    f.write(partie.get_payload(decode=True))
        with open(base + '.entetes', 'wb') as f:
            f.write(b'\n'.join(lignes) + b'\n')
        d.noter('message %d %s' % (d.nombre, session.peer[1]))
        return '250 OK'


class Serveur(SMTP):
    dossier = None

    async def _handle_client(self):
        d = self.dossier
        d.noter('connexion %s' % self.session.peer[1])
        try:
            with open(d.fichier('delai-accueil')) as f:
                await asyncio.sleep(float(f.read().strip() or 0))
        except FileNotFoundError:
            pass
        await super()._handle_client()


def noter_commande(verbe):
    origine = getattr(SMTP, 'smtp_' + verbe)

    @functools.wraps(origine)
    async def commande(self, arg):
        self.dossier.noter(verbe)
        return await origine(self, arg)
    return commande


for _verbe in ('EHLO', 'HELO', 'STARTTLS', 'AUTH', 'MAIL', 'RCPT', 'DATA', 'RSET', 'NOOP', 'QUIT'):
    setattr(Serveur, 'smtp_' + _verbe, noter_commande(_verbe))


def certificat(dossier):
    cle, cert = dossier.fichier('cle.pem'), dossier.fichier('cert.pem')
    subprocess.run(['openssl', 'req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1',
                    '-nodes', '-keyout', cle, '-out', cert, '-days', '2', '-subj', '/CN=127.0.0.1',
                    '-addext', 'subjectAltName=IP:127.0.0.1'],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    contexte = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    contexte.load_cert_chain(cert, cle)
    return contexte


async def veiller_parent(parent):
    for _ in range(3600):
        if os.getppid() != parent:
            break
        await asyncio.sleep(1)
    asyncio.get_running_loop().stop()


def main():
    # Killed with the test that started it, whatever way it ends.
    ctypes.CDLL(None, use_errno=True).prctl(1, 9)  # PR_SET_PDEATHSIG, SIGKILL
    p = argparse.ArgumentParser()
    p.add_argument('--dossier', required=True)
    p.add_argument('--tls', action='store_true')
    p.add_argument('--compte')
    a = p.parse_args()
    dossier = Dossier(a.dossier)
    Serveur.dossier = dossier
    options = {'hostname': 'essai.invalid'}
    if a.tls:
        options['tls_context'] = certificat(dossier)
    if a.compte:
        login, secret = (s.encode() for s in a.compte.split(':', 1))

        def authentifier(server, session, envelope, mechanism, donnees):
            ok = isinstance(donnees, LoginPassword) and donnees.login == login and donnees.password == secret
            dossier.noter('auth ok' if ok else 'auth refus')
            return AuthResult(success=ok, handled=False)
        options['authenticator'] = authentifier
        options['auth_require_tls'] = a.tls
    boucle = asyncio.new_event_loop()
    asyncio.set_event_loop(boucle)
    gestionnaire = Gestionnaire(dossier)
    serveur = boucle.run_until_complete(
        boucle.create_server(lambda: Serveur(gestionnaire, loop=boucle, **options), '127.0.0.1', 0))
    print('port %d' % serveur.sockets[0].getsockname()[1], flush=True)
    erreurs = os.open(dossier.fichier('erreurs'), os.O_WRONLY | os.O_CREAT | os.O_APPEND, 0o600)
    os.dup2(erreurs, 2)
    boucle.create_task(veiller_parent(os.getppid()))
    boucle.run_forever()


if __name__ == '__main__':
    sys.exit(main())
