#!/usr/bin/python3
"""A mail sink on 127.0.0.1 for the feedback-mail tests.

Prints "PORT <n>" once it listens. Every connection adds a line to
<outdir>/connections; every accepted mail becomes a folder <outdir>/mail-<n>
holding from, to, subject (decoded), content_type, body.bin (the decoded
body) and authenticated. Ends when its standard input closes.
"""
import argparse
import asyncio
import email
import email.policy
import logging
import os
import socket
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
        os.rename(temp, final)
        return "250 Message accepted"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("outdir")
    parser.add_argument("--reject", action="append", default=[])
    parser.add_argument("--auth", help="login:password the server accepts")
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

    class CountingSMTP(SMTP):
        def connection_made(self, transport):
            with open(os.path.join(args.outdir, "connections"), "a") as f:
                f.write("connection\n")
            super().connection_made(transport)

    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.bind(("127.0.0.1", 0))
    sock.listen(8)
    loop.run_until_complete(loop.create_server(lambda: CountingSMTP(handler, loop=loop, **options), sock=sock))
    print("PORT", sock.getsockname()[1], flush=True)
    loop.run_forever()


if __name__ == "__main__":
    main()
