"""Reading one line of the compiler's assembly dialect: the comment, the
label, the mnemonic, the operand field and its operands, and numbers.

Shared by tpx-check (which has it installed beside itself) and the
differential check of the tests (tests/equiv/equiv_check.py).  Python 3
standard library only; a quote opens and closes a string in which neither
";" nor "," counts.
"""

import re

# A decimal number, or a hexadecimal one that starts with a digit and ends
# with H.
NUM_RE = re.compile(r"^[-+]?(?:[0-9][0-9A-Fa-f]*[Hh]|[0-9]+)$")


def number(text):
    """The value of a number NUM_RE accepts (a leading sign kept)."""
    t = text.strip().upper()
    neg = t.startswith("-")
    if t[:1] in "+-":
        t = t[1:]
    v = int(t[:-1], 16) if t.endswith("H") else int(t, 10)
    return -v if neg else v


def strip_comment(text):
    """The line without its comment; "" when it is a comment alone."""
    q = False
    seen = False
    for k, ch in enumerate(text):
        if ch == "'":
            q = not q
        elif ch == ";" and not q:
            return text[:k] if seen else ""
        if ch != " ":
            seen = True
    return text


def split_fields(body):
    """(label, mnemonic, operand field) of a line without its comment.  A
    label starts in the first column; the others are indented."""
    label = ""
    if body and body[0] != " ":
        parts = body.split(None, 1)
        label = parts[0]
        body = parts[1] if len(parts) > 1 else ""
    body = body.strip()
    parts = body.split(None, 1)
    mnem = parts[0] if parts else ""
    field = parts[1].strip() if len(parts) > 1 else ""
    return label, mnem, field


def unfuse(mnem, field):
    """tpx writes the texts of the mathematical functions whole, with a
    comma for the blank: "FSTCW,WORD _FTEMP" is FSTCW with the operand
    WORD _FTEMP.  (mnemonic, field) with the comma read so."""
    if "," in mnem:
        mnem, first = mnem.split(",", 1)
        field = (first + " " + field).strip()
    return mnem, field


def split_operands(field):
    """The operands of a field, split at the commas outside quotes."""
    out, cur, q = [], "", False
    for ch in field:
        if ch == "'":
            q = not q
        if ch == "," and not q:
            out.append(cur.strip())
            cur = ""
        else:
            cur += ch
    if cur.strip() or out:
        out.append(cur.strip())
    return out
