#!/usr/bin/env python3
"""Writes libbzip2's decompress.c and bzlib.c for the installer, smaller:
- the bit reader, a macro expanded at each of its ~50 uses in the decoder's
  state machine, becomes one function the macro calls (about 1.7 KB less),
  except in the Huffman decoding of symbols, where it sets the speed;
- the small-memory decoding paths go: the installer always decodes with the
  normal algorithm (about 2.5 KB less).
The decoder's states, results and streaming interface stay as they are.
Usage: trim_bzip2_decoder.py BZIP2_SOURCE_DIR OUTPUT_DIR"""
import os
import sys

source_dir, output_dir = sys.argv[1], sys.argv[2]

BIT_READER = '''/* One bit reader for every state of the decoder. */
static Bool take_bits ( DState* s, Int32 nnn, UInt32* vvv )
{
   while (True) {
      if (s->bsLive >= nnn) {
         *vvv = (s->bsBuff >> (s->bsLive-nnn)) & ((1 << nnn)-1);
         s->bsLive -= nnn;
         return True;
      }
      if (s->strm->avail_in == 0) return False;
      s->bsBuff = (s->bsBuff << 8) | ((UInt32)(*((UChar*)(s->strm->next_in))));
      s->bsLive += 8;
      s->strm->next_in++;
      s->strm->avail_in--;
      s->strm->total_in_lo32++;
      if (s->strm->total_in_lo32 == 0) s->strm->total_in_hi32++;
   }
}

#define GET_BITS(lll,vvv,nnn)                     \\
   case lll: s->state = lll;                      \\
   { UInt32 v;                                    \\
     if (!take_bits(s, nnn, &v)) RETURN(BZ_OK);   \\
     vvv = v; }

'''
SMALL_TEST = "if (s->smallDecompress)"
NORMAL_ONLY = "if (0 /* normal algorithm only */)"


def fail(message):
    sys.exit("trim_bzip2_decoder: " + message)


def trim_decompress(text):
    start = text.find("#define GET_BITS(lll,vvv,nnn)")
    end = text.find("#define GET_UCHAR")
    if start < 0 or end < start:
        fail("GET_BITS macro not found in decompress.c")
    inline_reader = text[start:end].replace("GET_BITS(", "GET_BITS_INLINE(", 1)
    text = text[:start] + inline_reader + BIT_READER + text[end:]
    for hot, inline in (("GET_BITS(label1, zvec, zn);", "GET_BITS_INLINE(label1, zvec, zn);"),
                        ("GET_BIT(label2, zj);", "GET_BITS_INLINE(label2, zj, 1);")):
        if text.count(hot) != 1:
            fail("symbol decoding not found in decompress.c")
        text = text.replace(hot, inline)
    if text.count(SMALL_TEST) != 4:
        fail("expected 4 small-memory tests in decompress.c")
    return text.replace(SMALL_TEST, NORMAL_ONLY)


def trim_bzlib(text):
    if text.count(SMALL_TEST) != 1:
        fail("expected 1 small-memory test in bzlib.c")
    return text.replace(SMALL_TEST, NORMAL_ONLY)


os.makedirs(output_dir, exist_ok=True)
for name, trim in (("decompress.c", trim_decompress), ("bzlib.c", trim_bzlib)):
    text = trim(open(os.path.join(source_dir, name)).read())
    path = os.path.join(output_dir, name)
    # Touched only when it changes, so that nothing rebuilds needlessly.
    if not os.path.exists(path) or open(path).read() != text:
        open(path, "w").write(text)
