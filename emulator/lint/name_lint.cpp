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
    std::string shown;  // as first written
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

// Hashes of `text` with each byte left out in turn (at i, the byte at i
// left out; at text.size(), the whole text): names with one letter taken
// out are indexed by these, so that the index holds numbers, not copies of
// the names. A polynomial hash, so that each comes from the hashes of what
// lies before and after the byte left out: linear in the name's length,
// not quadratic.
std::vector<std::uint64_t> HashesWithout(std::string_view text) {
    constexpr std::uint64_t kBase = 1099511628211ull;
    const std::size_t size = text.size();
    std::vector<std::uint64_t> before(size + 1, 0);  // the hash of text[0, i)
    for (std::size_t i = 0; i < size; ++i)
        before[i + 1] = before[i] * kBase + static_cast<unsigned char>(text[i]) + 1;
    std::vector<std::uint64_t> hashes(size + 1);
    hashes[size] = before[size];
    std::uint64_t after = 0;  // the hash of text[i + 1, size)
    std::uint64_t power = 1;  // kBase to the length of text[i + 1, size)
    for (std::size_t i = size; i-- > 0;) {
        hashes[i] = before[i] * power + after;
        after += (static_cast<unsigned char>(text[i]) + 1ull) * power;
        power *= kBase;
    }
    return hashes;
}

void LintVariableNames(const std::vector<NamedUse>& uses, const std::vector<std::string>& luaTexts,
                       LintSink& sink) {
    std::unordered_map<std::string, NameUses> names;  // by lower-cased name
    for (const NamedUse& named : uses) {
        const VariableUse& use = *named.use;
        NameUses& entry = names[LowerAscii(use.name)];
        if (entry.shown.empty()) {
            entry.shown = use.name;
            // A near miss of the module's names is judged with the module's
            // variables, naming the name meant.
            entry.module = ReadModuleVariableName(use.name).family != ModuleVariableFamily::None ||
                           !MeantModuleVariableName(use.name).empty();
        }
        (use.isWrite ? entry.writes : entry.reads).push_back(&named);
    }
    // The written names: without separators, whole and with each letter taken out.
    std::unordered_map<std::string, const std::string*> bySpelling;
    std::unordered_multimap<std::uint64_t, const std::string*> byHash;
    std::unordered_multimap<std::uint64_t, const std::string*> byDeletion;
    for (const auto& [lowered, entry] : names) {
        if (entry.writes.empty() || entry.module) continue;
        bySpelling.emplace(WithoutSeparators(lowered), &lowered);
        if (lowered.size() > kMaxNearMissLength) continue;
        const std::vector<std::uint64_t> hashes = HashesWithout(lowered);
        byHash.emplace(hashes[lowered.size()], &lowered);
        for (std::size_t i = 0; i < lowered.size(); ++i) byDeletion.emplace(hashes[i], &lowered);
    }
    const auto nearMiss = [&](const std::string& read) -> const std::string* {
        std::vector<const std::string*> candidates;
        const auto consider = [&](const std::string* written) {
            if (written != nullptr && IsNearMissName(read, *written)) candidates.push_back(written);
        };
        const auto considerAll = [&](const auto& index, std::uint64_t hash) {
            const auto found = index.equal_range(hash);
            for (auto it = found.first; it != found.second; ++it) consider(it->second);
        };
        const std::string_view base = WithoutGluedUnit(read);
        for (const std::string& key : {WithoutSeparators(read), WithoutSeparators(base)}) {
            const auto found = bySpelling.find(key);
            if (!key.empty() && found != bySpelling.end()) consider(found->second);
        }
        if (read.size() <= kMaxNearMissLength) {
            const std::vector<std::uint64_t> hashes = HashesWithout(read);
            considerAll(byDeletion, hashes[read.size()]);  // the read lacks a letter
            for (std::size_t i = 0; i < read.size(); ++i) {
                const std::uint64_t shorter = hashes[i];
                considerAll(byHash, shorter);      // the read has a letter too many
                considerAll(byDeletion, shorter);  // two letters swapped
            }
        }
        const std::string* best = nullptr;
        for (const std::string* candidate : candidates) {
            if (best == nullptr || *candidate < *best) best = candidate;
        }
        return best;
    };
    // In the order of the names, so that the findings come alike at every run.
    std::vector<const std::string*> order;
    order.reserve(names.size());
    for (const auto& entry : names) order.push_back(&entry.first);
    std::sort(order.begin(), order.end(),
              [](const std::string* a, const std::string* b) { return *a < *b; });
    for (const std::string* name : order) {
        const std::string& lowered = *name;
        const NameUses& entry = names.at(lowered);
        if (entry.module) continue;
        if (!entry.reads.empty() && entry.writes.empty() && !InLua(luaTexts, lowered)) {
            const std::string* meant = nearMiss(lowered);
            if (meant != nullptr) {
                const NameUses& written = names.at(*meant);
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
