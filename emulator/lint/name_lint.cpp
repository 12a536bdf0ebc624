// L: names across the aircraft (see name_lint.h). Every name is folded to
// lower case once; near misses are looked up through an index of the
// written names with one letter taken out, so that the work grows with the
// names, not with their square.
#include "emulator/lint/name_lint.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "emulator/lint/sim_names.h"
#include "emulator/text/module_variable_names.h"
#include "emulator/text/text_encoding.h"

namespace {

// Names longer than this are compared whole only: no real name is as long,
// and the index of names with a letter taken out grows with the square.
constexpr std::size_t kMaxNearMissLength = 80;

bool IsSeparator(char c) { return c == '.' || c == '_' || c == '-' || c == ' '; }

std::string Digits(std::string_view text) {
    std::string digits;
    for (const char c : text) {
        if (IsAsciiDigit(c)) digits += c;
    }
    return digits;
}

std::string WithoutSeparators(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (!IsSeparator(c)) out += LowerAsciiChar(c);
    }
    return out;
}

// `longer` is `shorter` with one letter (not a digit, not the last
// character: "Pump" and "PumpL" may be two pumps) put in.
bool OneLetterAdded(std::string_view longer, std::string_view shorter) {
    if (longer.size() != shorter.size() + 1) return false;
    std::size_t i = 0;
    while (i < shorter.size() && longer[i] == shorter[i]) ++i;
    if (i + 1 == longer.size() || IsAsciiDigit(longer[i]) || IsSeparator(longer[i])) return false;
    return longer.substr(i + 1) == shorter.substr(i);
}

bool TwoLettersSwapped(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    std::size_t i = 0;
    while (i < a.size() && a[i] == b[i]) ++i;
    if (i + 1 >= a.size() || a[i] != b[i + 1] || a[i + 1] != b[i]) return false;
    if (IsAsciiDigit(a[i]) || IsAsciiDigit(a[i + 1])) return false;
    return a.substr(i + 2) == b.substr(i + 2);
}

// `read` with a unit glued at its end by a separator ("x.bool"): the name
// before it; empty when there is none.
std::string_view WithoutGluedUnit(std::string_view read) {
    for (std::size_t i = read.size(); i-- > 1;) {
        if (!IsSeparator(read[i])) continue;
        if (IsKnownUnit(read.substr(i + 1))) return read.substr(0, i);
    }
    return {};
}

struct NameUses {
    std::string lowered;  // the name's key: names compare without case
    std::string shown;    // as first written
    std::vector<const NamedUse*> reads;
    std::vector<const NamedUse*> writes;
    bool module = false;  // one of the module's variables: judged elsewhere
};

const NamedUse* FirstLinted(const std::vector<const NamedUse*>& uses) {
    for (const NamedUse* use : uses) {
        if (use->linted) return use;
    }
    return nullptr;
}

bool InLua(const std::vector<std::string>& luaTexts, const std::string& lowered) {
    for (const std::string& text : luaTexts) {
        if (text.find(lowered) != std::string::npos) return true;
    }
    return false;
}

// Hashes of `text` with each byte left out in turn (at i, the byte at i
// left out; at text.size(), the whole text): names with one letter taken
// out are indexed by these, so that the index holds numbers, not copies of
// the names. A polynomial hash, so that each comes from the hashes of what
// lies before and after the byte left out: linear in the name's length,
// not quadratic. The buffers are kept from name to name.
class HashesWithout {
public:
    const std::vector<std::uint64_t>& Of(std::string_view text) {
        constexpr std::uint64_t kBase = 1099511628211ull;
        const std::size_t size = text.size();
        before_.assign(size + 1, 0);  // the hash of text[0, i)
        for (std::size_t i = 0; i < size; ++i)
            before_[i + 1] = before_[i] * kBase + static_cast<unsigned char>(text[i]) + 1;
        hashes_.resize(size + 1);
        hashes_[size] = before_[size];
        std::uint64_t after = 0;  // the hash of text[i + 1, size)
        std::uint64_t power = 1;  // kBase to the length of text[i + 1, size)
        for (std::size_t i = size; i-- > 0;) {
            hashes_[i] = before_[i] * power + after;
            after += (static_cast<unsigned char>(text[i]) + 1ull) * power;
            power *= kBase;
        }
        return hashes_;
    }

private:
    std::vector<std::uint64_t> before_;
    std::vector<std::uint64_t> hashes_;
};

// Names by a hash: a sorted table with a filter of bits in front. Nearly
// every lookup is of a hash that no written name has (a read name with a
// letter taken out), and the filter, small enough to stay in the cache,
// answers most of those without touching the table.
class NameHashIndex {
public:
    void Add(std::uint64_t hash, const NameUses* name) { entries_.push_back({hash, name}); }

    // After the last Add, before the first lookup.
    void Seal() {
        std::sort(entries_.begin(), entries_.end(),
                  [](const Entry& a, const Entry& b) { return a.hash < b.hash; });
        filterBits_ = 10;  // about eight bits an entry
        while ((std::size_t{1} << filterBits_) < entries_.size() * 8 && filterBits_ < 30) ++filterBits_;
        filter_.assign((std::size_t{1} << filterBits_) / 64, 0);
        for (const Entry& entry : entries_) {
            const std::size_t bit = FilterBit(entry.hash);
            filter_[bit / 64] |= std::uint64_t{1} << (bit % 64);
        }
    }

    template <typename Visit>
    void ForEach(std::uint64_t hash, Visit visit) const {
        const std::size_t bit = FilterBit(hash);
        if ((filter_[bit / 64] & (std::uint64_t{1} << (bit % 64))) == 0) return;
        auto it = std::lower_bound(entries_.begin(), entries_.end(), hash,
                                   [](const Entry& entry, std::uint64_t h) { return entry.hash < h; });
        for (; it != entries_.end() && it->hash == hash; ++it) visit(it->name);
    }

private:
    struct Entry {
        std::uint64_t hash;
        const NameUses* name;
    };

    std::size_t FilterBit(std::uint64_t hash) const {
        return static_cast<std::size_t>((hash * 0x9E3779B97F4A7C15ull) >> (64 - filterBits_));
    }

    std::vector<Entry> entries_;
    std::vector<std::uint64_t> filter_;
    unsigned filterBits_ = 10;
};

}  // namespace

bool IsNearMissName(std::string_view read, std::string_view written) {
    const std::string a = LowerAscii(TrimBlanks(read));
    const std::string b = LowerAscii(TrimBlanks(written));
    if (a == b) return false;
    const std::string_view base = WithoutGluedUnit(a);
    if (!base.empty() && WithoutSeparators(base) == WithoutSeparators(b)) return true;
    if (Digits(a) != Digits(b)) return false;
    if (WithoutSeparators(a) == WithoutSeparators(b)) return true;
    if (a.size() < 4 || b.size() < 4) return false;
    return OneLetterAdded(a, b) || OneLetterAdded(b, a) || TwoLettersSwapped(a, b);
}

void LintVariableNames(const std::vector<NamedUse>& uses, const std::vector<std::string>& luaTexts,
                       LintSink& sink) {
    // Each name once, in a vector (walked in order below), found by its
    // lower-cased spelling.
    std::vector<NameUses> names;
    std::unordered_map<std::string, std::size_t> indexOf;
    indexOf.reserve(uses.size());
    std::string folded;
    for (const NamedUse& named : uses) {
        const VariableUse& use = *named.use;
        folded = use.name;
        for (char& c : folded) c = LowerAsciiChar(c);
        const auto [found, added] = indexOf.try_emplace(folded, names.size());
        if (added) {
            NameUses entry;
            entry.lowered = folded;
            entry.shown = use.name;
            // A near miss of the module's names is judged with the module's
            // variables, naming the name meant.
            entry.module = NamesModuleVariable(use.name);
            names.push_back(std::move(entry));
        }
        NameUses& entry = names[found->second];
        (use.isWrite ? entry.writes : entry.reads).push_back(&named);
    }
    // The written names: without separators, whole and with each letter
    // taken out. Only letters, never digits: a slip never changes a number.
    std::unordered_map<std::string, const NameUses*> bySpelling;
    NameHashIndex byHash;
    NameHashIndex byDeletion;
    HashesWithout hashesWithout;
    for (const NameUses& entry : names) {
        if (entry.writes.empty() || entry.module) continue;
        const std::string& lowered = entry.lowered;
        bySpelling.emplace(WithoutSeparators(lowered), &entry);
        if (lowered.size() > kMaxNearMissLength) continue;
        const std::vector<std::uint64_t>& hashes = hashesWithout.Of(lowered);
        byHash.Add(hashes[lowered.size()], &entry);
        for (std::size_t i = 0; i < lowered.size(); ++i) {
            if (!IsAsciiDigit(lowered[i])) byDeletion.Add(hashes[i], &entry);
        }
    }
    byHash.Seal();
    byDeletion.Seal();
    std::vector<const NameUses*> candidates;
    const auto nearMiss = [&](const std::string& read) -> const NameUses* {
        candidates.clear();
        const auto consider = [&](const NameUses* written) {
            if (IsNearMissName(read, written->lowered)) candidates.push_back(written);
        };
        const std::string_view base = WithoutGluedUnit(read);
        for (const std::string& key : {WithoutSeparators(read), WithoutSeparators(base)}) {
            const auto found = bySpelling.find(key);
            if (!key.empty() && found != bySpelling.end()) consider(found->second);
        }
        if (read.size() <= kMaxNearMissLength) {
            const std::vector<std::uint64_t>& hashes = hashesWithout.Of(read);
            byDeletion.ForEach(hashes[read.size()], consider);  // the read lacks a letter
            for (std::size_t i = 0; i < read.size(); ++i) {
                if (IsAsciiDigit(read[i])) continue;
                byHash.ForEach(hashes[i], consider);      // the read has a letter too many
                byDeletion.ForEach(hashes[i], consider);  // two letters swapped
            }
        }
        const NameUses* best = nullptr;
        for (const NameUses* candidate : candidates) {
            if (best == nullptr || candidate->lowered < best->lowered) best = candidate;
        }
        return best;
    };
    // In the order of the names, so that the findings come alike at every run.
    std::vector<const NameUses*> order;
    order.reserve(names.size());
    for (const NameUses& entry : names) order.push_back(&entry);
    std::sort(order.begin(), order.end(),
              [](const NameUses* a, const NameUses* b) { return a->lowered < b->lowered; });
    for (const NameUses* name : order) {
        const NameUses& entry = *name;
        const std::string& lowered = entry.lowered;
        if (entry.module) continue;
        if (!entry.reads.empty() && entry.writes.empty() && !InLua(luaTexts, lowered)) {
            if (const NameUses* meant = nearMiss(lowered)) {
                const NameUses& written = *meant;
                const VariableUse& writer = *written.writes.front()->use;
                for (const NamedUse* read : entry.reads) {
                    if (!read->linted) continue;
                    sink.Add(FindingRuleId::NearMissName, read->use->where,
                             "L:" + read->use->name +
                                 " is read, but no gauge writes it; a gauge writes L:" + written.shown +
                                 " (" + FormatLocation(writer.where) + ")",
                             "L:" + written.shown);
                }
            } else if (const NamedUse* read = FirstLinted(entry.reads)) {
                sink.Add(FindingRuleId::ReadNeverWritten, read->use->where,
                         "L:" + read->use->name +
                             " is read, but no XML gauge writes it (the 3D model or a C gauge may)");
            }
        }
        if (!entry.writes.empty() && entry.reads.empty() && !InLua(luaTexts, lowered)) {
            if (const NamedUse* write = FirstLinted(entry.writes)) {
                sink.Add(FindingRuleId::WrittenNeverRead, write->use->where,
                         "L:" + write->use->name +
                             " is written, but no XML gauge reads it (the 3D model or a C gauge may)");
            }
        }
    }
}
