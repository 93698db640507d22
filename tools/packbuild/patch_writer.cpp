#include "patch_writer.h"

#include <string.h>

#include <divsufsort.h>

#include "core/patch_decoder.h"
#include "file_list_writer.h"

namespace {

uint32_t common_length(const uint8_t* a, uint32_t a_size, const uint8_t* b, uint32_t b_size) {
  uint32_t n = a_size < b_size ? a_size : b_size, i = 0;
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

// The longest prefix of `want` that occurs in `base`, by binary search over
// its sorted suffixes.
uint32_t longest_match(const Bytes& base, const std::vector<saidx_t>& sa, const uint8_t* want,
                       uint32_t want_size, uint32_t& at) {
  uint32_t lo = 0, hi = (uint32_t)sa.size() - 1;
  while (hi - lo > 1) {
    uint32_t mid = lo + (hi - lo) / 2, from = (uint32_t)sa[mid];
    uint32_t n = (uint32_t)base.size() - from;
    if (memcmp(&base[from], want, n < want_size ? n : want_size) < 0) lo = mid;
    else hi = mid;
  }
  uint32_t a = common_length(&base[sa[lo]], (uint32_t)base.size() - sa[lo], want, want_size);
  uint32_t b = common_length(&base[sa[hi]], (uint32_t)base.size() - sa[hi], want, want_size);
  at = (uint32_t)sa[a >= b ? lo : hi];
  return a >= b ? a : b;
}

// Bytes an offset code takes.
uint32_t offset_cost(int64_t offset) {
  if (offset >= -kPatchShortBias && offset < kPatchShortBias) return 1;
  if (offset >= -kPatchLongBias && offset < kPatchLongBias) return 2;
  int64_t v = offset >= 0 ? offset - kPatchLongBias : offset + kPatchLongBias;
  return v >= -0x200000 && v < 0x200000 && v != kPatchEscape ? 3 : 7;
}

void put_offset(Bytes& c, int64_t offset) {
  if (offset >= -kPatchShortBias && offset < kPatchShortBias) {
    c.push_back((uint8_t)(0x80 | (offset & 0x3F)));
  } else if (offset >= -kPatchLongBias && offset < kPatchLongBias) {
    uint32_t v = (uint32_t)(offset >= 0 ? offset - kPatchShortBias : offset + kPatchShortBias) & 0x7FFF;
    c.push_back((uint8_t)(v >> 8));
    c.push_back((uint8_t)v);
  } else {
    int64_t v = offset >= 0 ? offset - kPatchLongBias : offset + kPatchLongBias;
    if (offset_cost(offset) == 3) {
      uint32_t u = (uint32_t)v & 0x3FFFFF;
      c.insert(c.end(), {(uint8_t)(0xC0 | u >> 16), (uint8_t)(u >> 8), (uint8_t)u});
    } else {
      uint32_t u = (uint32_t)(int32_t)v;
      c.insert(c.end(), {0xD0, 0x00, 0x00, (uint8_t)(u >> 24), (uint8_t)(u >> 16),
                         (uint8_t)(u >> 8), (uint8_t)u});
    }
  }
}

struct Writer {
  Bytes commands, literals;
  uint32_t position = 0;  // the decoder's base position

  // `count` literal bytes, then a copy of `length` bytes from base[from]
  // (length 0: none).
  void add(const uint8_t* literal, uint32_t count, uint32_t from, uint32_t length) {
    literals.insert(literals.end(), literal, literal + count);
    bool joinable = length >= 2 && length <= 33;
    while (count > 0) {
      if (count <= 3 && joinable) {
        commands.push_back((uint8_t)(0x80 | count << 5 | (length - 2)));
        put_offset(commands, (int64_t)from - position);
        position = from + length;
        return;
      }
      // Keep at least one literal back to go with the copy.
      uint32_t k = joinable ? count - 1 : count;
      if (k > 32) k = 32;
      commands.push_back((uint8_t)(0x80 | (k - 1)));
      count -= k;
    }
    while (length > 0) {
      uint32_t n = length < kPatchLongestCopy ? length : kPatchLongestCopy;
      if (length - n == 1) --n;  // no copy is shorter than 2
      if (n <= 128) {
        commands.push_back((uint8_t)(n - 1));
      } else {
        commands.push_back(0);
        commands.push_back((uint8_t)(n - 129));
        commands.push_back((uint8_t)((n - 129) >> 8));
      }
      put_offset(commands, (int64_t)from - position);
      position = from + n;
      from += n;
      length -= n;
    }
  }
};

// Head and bytes of one stream, packed when that is smaller.
bool put_stream(const Bytes& content, uint8_t method, Bytes& out) {
  Bytes packed;
  if (!content.empty() && !encode_stream(content, method, packed)) return false;
  bool use_packed = !content.empty() && packed.size() < content.size();
  uint8_t flags = (use_packed ? kPatchStreamPacked : 0) |
                  (content.size() > 0xFFFF ? kPatchStreamLength32 : 0) |
                  (use_packed && packed.size() > 0xFFFF ? kPatchStreamPacked32 : 0);
  out.push_back(flags);
  (flags & kPatchStreamLength32) ? append_u32(out, (uint32_t)content.size()) : append_u16(out, (uint16_t)content.size());
  if (content.empty()) return true;
  if (use_packed) {
    (flags & kPatchStreamPacked32) ? append_u32(out, (uint32_t)packed.size()) : append_u16(out, (uint16_t)packed.size());
    append_bytes(out, packed);
  } else {
    append_bytes(out, content);
  }
  return true;
}

}  // namespace

bool make_patch(const Bytes& base, const Bytes& target, uint8_t method, Bytes& stream) {
  Writer w;
  std::vector<saidx_t> sa(base.size());
  if (!base.empty() && divsufsort(base.data(), sa.data(), (saidx_t)base.size()) != 0) return false;
  const uint32_t n = (uint32_t)target.size();
  uint32_t i = 0, pending = 0;  // literals waiting before target[i]
  while (i < n) {
    uint32_t at = 0, length = 0;
    if (!base.empty()) length = longest_match(base, sa, &target[i], n - i, at);
    // Going on where the last copy ended costs the one-byte offset code: take
    // it unless the best match is clearly longer.
    uint32_t here = w.position < base.size()
                        ? common_length(&base[w.position], (uint32_t)base.size() - w.position,
                                        &target[i], n - i)
                        : 0;
    if (here >= 2 && here + 4 >= length) {
      at = w.position;
      length = here;
    }
    if (length < 2 || length < offset_cost((int64_t)at - w.position) + 2) {
      ++pending;
      ++i;
      continue;
    }
    w.add(&target[i - pending], pending, at, length);
    pending = 0;
    i += length;
  }
  if (pending) w.add(&target[n - pending], pending, 0, 0);
  stream.clear();
  return put_stream(w.commands, method, stream) && put_stream(w.literals, method, stream);
}

bool resolve_patches(Manifest& m, BuildError& error) {
  for (size_t l = 0; l < m.languages.size(); ++l) {
    std::vector<FileEntry>& files = m.languages[l].files;
    for (size_t i = 0; i < files.size(); ++i) {
      FileEntry& f = files[i];
      if (!(f.state & kStatePatch)) continue;
      std::string path = "languages[" + std::to_string(l) + "].files[" + std::to_string(i) + "].patch_base";
      if (f.base_list == kOwnLanguage) f.base_list = (uint16_t)l;
      size_t bl = f.base_list, bi = f.base_index;
      if (bl >= m.languages.size() || bi >= m.languages[bl].files.size())
        return error = {path, "no such file"}, false;
      if (bl > l || (bl == l && bi >= i))
        return error = {path, "the base must come before the patched file"}, false;
      const FileEntry& base = m.languages[bl].files[bi];
      if ((base.state & (kStatePatch | kStateUninstaller)) ||
          (base.flags & (kFileFolder | kFileSourceRelative)))
        return error = {path, "the base must be a plain or external file"}, false;
      if (!base.has_stream && base.content.empty())
        return error = {path, "the base has no content to compare with (give its \"source\")"}, false;
      if (!f.has_stream || (f.state & kStateUninstaller))
        return error = {path, "only a file stored in the package can be a patch"}, false;
      if (!make_patch(base.content, f.content, f.method, f.patch))
        return error = {path, "the patch could not be made"}, false;
    }
  }
  return true;
}
