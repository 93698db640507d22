#include "uninstall_test_data.h"

#include "core/package_format.h"

Bytes u16(uint32_t v) { return {(uint8_t)v, (uint8_t)(v >> 8)}; }
Bytes u32(uint32_t v) { return {(uint8_t)v, (uint8_t)(v >> 8), (uint8_t)(v >> 16), (uint8_t)(v >> 24)}; }

Bytes cat(const std::vector<Bytes>& parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Bytes text(const std::string& s) { return cat({u16((uint32_t)s.size()), Bytes(s.begin(), s.end())}); }

Bytes block_head(uint16_t tag, uint16_t flags, uint32_t size) { return cat({u16(tag), u16(flags), u32(size)}); }

Bytes block(uint16_t tag, uint16_t flags, const Bytes& body) {
  return cat({block_head(tag, flags, (uint32_t)body.size()), body});
}

Bytes counted(uint16_t tag, uint32_t count, const Bytes& entries) {
  return block(tag, 0, cat({u32(count), entries}));
}

Bytes entry(const std::string& folder, const std::string& name, uint8_t flags) {
  return cat({text(folder), text(name), Bytes(1, flags)});
}

Bytes file_entries(const std::vector<FileSpec>& files) {
  Bytes body;
  for (const FileSpec& f : files) body = cat({body, entry(f.folder, f.name, f.flags)});
  return counted(kTagFileEntries, (uint32_t)files.size(), body);
}

Bytes shortcut_entries(const std::vector<LinkSpec>& links) {
  Bytes body;
  for (const LinkSpec& l : links)
    body = cat({body, Bytes(1, l.level), text(l.folder), text(l.alternative), text(l.name)});
  return counted(kTagShortcutEntries, (uint32_t)links.size(), body);
}

Bytes key_list(const std::vector<KeySpec>& keys) {
  Bytes body;
  for (const KeySpec& k : keys) body = cat({body, u32(k.root), text(k.key)});
  return counted(kTagUninstallKeyList, (uint32_t)keys.size(), body);
}

Bytes end_marker() { return block_head(kTagEnd, kBlockHasUninstallData, 0); }

Bytes pe_header(uint16_t machine, const std::vector<std::pair<uint32_t, uint32_t>>& sections) {
  const uint32_t pe = 0x80, optional = 0xE0;
  Bytes h(pe + 24 + optional + 40 * sections.size(), 0);
  h[0] = 'M';
  h[1] = 'Z';
  h[0x3C] = (uint8_t)pe;
  h[pe] = 'P';
  h[pe + 1] = 'E';
  h[pe + 4] = (uint8_t)machine;
  h[pe + 5] = (uint8_t)(machine >> 8);
  h[pe + 6] = (uint8_t)sections.size();
  h[pe + 20] = (uint8_t)optional;
  for (size_t i = 0; i < sections.size(); ++i) {
    uint8_t* s = h.data() + pe + 24 + optional + 40 * i;
    Bytes size = u32(sections[i].second), at = u32(sections[i].first);
    std::copy(size.begin(), size.end(), s + 16);
    std::copy(at.begin(), at.end(), s + 20);
  }
  return h;
}
