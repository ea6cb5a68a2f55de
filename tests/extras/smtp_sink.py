#!/usr/bin/python3
"""A mail sink on 127.0.0.1 for the feedback-mail tests.

Prints "PORT <n>" once it listens. Every connection adds a line to
<outdir>/connections, every STARTTLS and AUTH command one to <outdir>/commands;
every accepted mail becomes a folder <outdir>/mail-<n> holding from, to,
subject (decoded), content_type, body.bin (the decoded body), authenticated
and tls. With --starttls it offers STARTTLS with a self-signed certificate for
127.0.0.1 that it writes to <outdir>/cert.pem. Ends when its standard input
closes.
"""
import argparse
import asyncio
import email
import email.policy
import logging
import os
import socket
import ssl
import subprocess
import sys
import threading

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


class Handler:
    def __init__(self, outdir, reject):
        self.outdir = outdir
        self.reject = reject
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address in self.reject:
            return "550 5.1.1 <%s>: Recipient address rejected: no such mailbox here" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        message = email.message_from_bytes(envelope.original_content or envelope.content, policy=email.policy.default)
        self.count += 1
        final = os.path.join(self.outdir, "mail-%d" % self.count)
        temp = final + ".part"
        os.mkdir(temp)

        def put(name, data):
            with open(os.path.join(temp, name), "wb") as f:
                f.write(data if isinstance(data, bytes) else data.encode("utf-8"))

        put("from", envelope.mail_from)
        put("to", "\n".join(envelope.rcpt_tos))
        put("subject", str(message["subject"]))
        put("content_type", message.get_content_type() + ";" + str(message.get_content_charset()))
        put("body.bin", message.get_payload(decode=True))
        put("authenticated", "yes" if session.authenticated else "no")
        put("tls", "yes" if session.ssl is not None else "no")
        os.rename(temp, final)
        return "250 Message accepted"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("outdir")
    parser.add_argument("--reject", action="append", default=[])
    parser.add_argument("--auth", help="login:password the server accepts")
    parser.add_argument("--starttls", action="store_true", help="offer STARTTLS")
    args = parser.parse_args()
    logging.disable(logging.CRITICAL)

    def end_with_parent():
        sys.stdin.buffer.read()
        os._exit(0)

    threading.Thread(target=end_with_parent, daemon=True).start()

    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    handler = Handler(args.outdir, set(args.reject))
    options = {}
    if args.auth:
        login, password = args.auth.split(":", 1)

        def authenticator(server, session, envelope, mechanism, auth_data):
            ok = (isinstance(auth_data, LoginPassword) and auth_data.login == login.encode()
                  and auth_data.password == password.encode())
            return AuthResult(success=ok, handled=False)

        options = dict(auth_required=True, auth_require_tls=False, authenticator=authenticator)
    if args.starttls:
        cert = os.path.join(args.outdir, "cert.pem")
        key = os.path.join(args.outdir, "key.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                        "-keyout", key, "-out", cert, "-subj", "/CN=127.0.0.1",
                        "-addext", "subjectAltName=IP:127.0.0.1"],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(cert, key)
        options["tls_context"] = context

    class CountingSMTP(SMTP):
        def connection_made(self, transport):
            with open(os.path.join(args.outdir, "connections"), "a") as f:
                f.write("connection\n")
            super().connection_made(transport)

        def note(self, verb):
            with open(os.path.join(args.outdir, "commands"), "a") as f:
                f.write(verb + "\n")

        async def smtp_STARTTLS(self, arg):
            self.note("STARTTLS")
            return await super().smtp_STARTTLS(arg)

        async def smtp_AUTH(self, arg):
            self.note("AUTH")
            return await super().smtp_AUTH(arg)

    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.bind(("127.0.0.1", 0))
    sock.listen(8)
    loop.run_until_complete(loop.create_server(lambda: CountingSMTP(handler, loop=loop, **options), sock=sock))
    print("PORT", sock.getsockname()[1], flush=True)
    loop.run_forever()


if __name__ == "__main__":
    main()
