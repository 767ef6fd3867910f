#!/usr/bin/python3
"""A real SMTP server for the mailing tests (aiosmtpd), on a free local port.

Prints "PORT <n>" once listening. Every accepted message is stored as <n>.eml (the bytes
received) and <n>.json (the envelope and what Python's email parser reads from it).
The server stops when its standard input closes, so a test that dies never leaves it behind.

With --parse FILE it only prints the JSON summary of a stored message (used for sendmail).
"""
import argparse
import asyncio
import base64
import email
import email.policy
import json
import os
import socket
import ssl
import sys
import threading

from aiosmtpd.smtp import SMTP, AuthResult


def summary(raw, mail_from=None, rcpt_tos=None):
    msg = email.message_from_bytes(raw, policy=email.policy.default)
    defects = [type(d).__name__ for part in msg.walk() for d in part.defects]

    def addresses(header):
        value = msg[header]
        if value is None:
            return None
        return [[a.display_name, a.addr_spec] for a in value.addresses]

    body = msg.get_body(preferencelist=('plain',))
    attachments = []
    for part in msg.iter_attachments():
        attachments.append({
            'filename': part.get_filename(),
            'content_type': part.get_content_type(),
            'data': base64.b64encode(part.get_payload(decode=True) or b'').decode('ascii'),
        })
    return {
        'mail_from': mail_from,
        'rcpt_tos': rcpt_tos,
        'subject': str(msg['subject']) if msg['subject'] is not None else None,
        'from': addresses('from'),
        'to': addresses('to'),
        'cc': addresses('cc'),
        'has_bcc_header': msg['bcc'] is not None,
        'receipt_to': str(msg['disposition-notification-to']) if msg['disposition-notification-to'] else None,
        'date': str(msg['date']) if msg['date'] is not None else None,
        'message_id': str(msg['message-id']) if msg['message-id'] is not None else None,
        'mime_version': str(msg['mime-version']) if msg['mime-version'] is not None else None,
        'body': body.get_content() if body is not None else None,
        'attachments': attachments,
        'defects': defects,
        'raw_is_ascii': all(b < 128 for b in raw),
    }


class Handler:
    def __init__(self, out, refuse, delay, refuse_rcpt=(), hang_after_data=0):
        self.out = out
        self.refuse = refuse
        self.delay = delay
        self.refuse_rcpt = set(a.lower() for a in refuse_rcpt)
        self.hang_after_data = hang_after_data
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.lower() in self.refuse_rcpt:
            # The escape sequence stands for the hostile text a server may send back.
            return '550 5.1.1 <%s>: Recipient address rejected:\x1b[31m User unknown' % address
        envelope.rcpt_tos.append(address)
        return '250 OK'

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        if self.hang_after_data and self.count >= self.hang_after_data:
            await asyncio.sleep(3600)
        if self.delay:
            await asyncio.sleep(self.delay)
        if self.count in self.refuse:
            return '554 5.7.1 Message refused'
        index = len([f for f in os.listdir(self.out) if f.endswith('.eml')]) + 1
        with open(os.path.join(self.out, '%d.eml' % index), 'wb') as f:
            f.write(envelope.original_content)
        info = summary(envelope.original_content, envelope.mail_from, list(envelope.rcpt_tos))
        tmp = os.path.join(self.out, '%d.json.tmp' % index)
        with open(tmp, 'w', encoding='utf-8') as f:
            json.dump(info, f, ensure_ascii=False)
        os.replace(tmp, os.path.join(self.out, '%d.json' % index))
        return '250 OK'


class DroppingSMTP(SMTP):
    """Takes DATA, reads a little of the message, then cuts the connection."""

    async def smtp_DATA(self, arg):
        await self.push('354 End data with <CR><LF>.<CR><LF>')
        await asyncio.sleep(0.3)
        self.transport.abort()


class Authenticator:
    def __init__(self, user, password):
        self.user = user.encode()
        self.password = password.encode()

    def __call__(self, server, session, envelope, mechanism, auth_data):
        ok = auth_data.login == self.user and auth_data.password == self.password
        # handled=False: the server answers 535 itself instead of staying silent
        return AuthResult(success=ok, handled=False)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--out')
    parser.add_argument('--refuse', type=int, action='append', default=[])
    parser.add_argument('--cert')
    parser.add_argument('--key')
    parser.add_argument('--mode', choices=['plain', 'starttls', 'tls'], default='plain')
    parser.add_argument('--user')
    parser.add_argument('--password')
    parser.add_argument('--parse')
    parser.add_argument('--delay', type=float, default=0.0, help='seconds before answering each message')
    parser.add_argument('--refuse-rcpt', action='append', default=[], help='an address refused with 550')
    parser.add_argument('--hang', action='store_true', help='accept connections and never say a word')
    parser.add_argument('--hang-after-data', type=int, default=0,
                        help='never answer the end of message N and of those after it')
    parser.add_argument('--drop-in-data', action='store_true', help='cut the connection in the middle of DATA')
    args = parser.parse_args()

    if args.parse:
        with open(args.parse, 'rb') as f:
            print(json.dumps(summary(f.read()), ensure_ascii=False))
        return

    context = None
    if args.mode != 'plain':
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.cert, args.key)

    handler = Handler(args.out, set(args.refuse), args.delay, args.refuse_rcpt, args.hang_after_data)
    options = {}
    if args.user:
        options['authenticator'] = Authenticator(args.user, args.password or '')
        options['auth_required'] = True
        options['auth_require_tls'] = args.mode != 'plain'
    if args.mode == 'starttls':
        options['tls_context'] = context
        options['require_starttls'] = True

    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    sock.bind(('127.0.0.1', 0))
    server_class = DroppingSMTP if args.drop_in_data else SMTP
    if args.hang:
        silent = []

        class Silent(asyncio.Protocol):
            def connection_made(self, transport):
                silent.append(transport)  # kept open, never answered
        factory = Silent
    else:
        def factory():
            return server_class(handler, hostname='localhost', **options)
    server = loop.run_until_complete(loop.create_server(
        factory, sock=sock, ssl=context if args.mode == 'tls' else None))
    print('PORT %d' % sock.getsockname()[1], flush=True)

    def wait_for_eof():
        sys.stdin.read()
        loop.call_soon_threadsafe(loop.stop)

    threading.Thread(target=wait_for_eof, daemon=True).start()
    loop.run_forever()
    server.close()


if __name__ == '__main__':
    main()
