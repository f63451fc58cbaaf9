// The reading of a stored name: the fuzzer's bytes as FileName's field (its length byte, then the
// 255 bytes of the name and whatever lies behind it, the tag or another writer's leftovers) and a
// choice of readings, through ReadStoredName, the name a decryption would create and the form
// shown to the user. A finding is a crash, a created name with a path separator, a control or
// direction character, "", "." or ".." or more than 255 bytes, or a shown form with a control or
// direction character left in it.
#include "engine/ContainerHeader.h"
#include "engine/StoredName.h"
#include "engine/TextCodec.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

using namespace mv;

namespace {

void Finding(const char* what, const std::string& name)
{
    std::fprintf(stderr, "finding: %s: %s\n", what, engine::EscapeForDisplay(name).c_str());
    std::abort();
}

// Whether text still holds a character that would show as something other than itself.
bool HoldsDeceptive(const std::string& text)
{
    for (size_t position = 0; position < text.size();) {
        const std::optional<char32_t> c = engine::NextUtf8Character(text, position);
        if (!c)
            return true; // shown text is UTF-8 throughout
        if (engine::IsDeceptiveCharacter(*c))
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // First byte: the setting (bit 0) and the reading asked for (bits 1-2: none, 1250, 1252,
    // UTF-8); then the field.
    const uint8_t choice = data[0];
    const engine::TCodePage fallback =
        choice & 1 ? engine::TCodePage::Cp1250 : engine::TCodePage::Cp1252;
    std::optional<engine::TCodePage> chosen;
    switch ((choice >> 1) & 3) {
    case 1:
        chosen = engine::TCodePage::Cp1250;
        break;
    case 2:
        chosen = engine::TCodePage::Cp1252;
        break;
    case 3:
        chosen = engine::TCodePage::Utf8;
        break;
    default:
        break;
    }
    uint8_t field[256] = {};
    std::memcpy(field, data + 1, std::min<size_t>(size - 1, sizeof field));
    const size_t length = field[0];
    const std::string stored(reinterpret_cast<const char*>(field + 1), length);
    const std::string tail(reinterpret_cast<const char*>(field + 1 + length), 255 - length);

    // Readings by a password of each kind, and by none.
    const std::string password = (choice & 8) ? "par\xC4\x83la" : "password";
    const auto candidates = engine::PasswordCandidates(password);
    for (size_t i = 0; i <= candidates.size(); ++i) {
        const engine::TNameReading name = engine::ReadStoredName(
            stored, tail, i < candidates.size() ? &candidates[i] : nullptr, fallback, chosen);
        const std::string shown = engine::EscapeForDisplay(name.Text);
        if (HoldsDeceptive(shown))
            Finding("shown with a control or direction character", shown);
        if (HoldsDeceptive(engine::EscapeForDisplay(engine::GuessedReadingLine(name))))
            Finding("guess shown with a control or direction character", name.Other);
        const std::optional<std::string> created = engine::RestoredFileName(name.Text);
        if (!created)
            continue;
        if (created->empty() || *created == "." || *created == "..")
            Finding("an empty or directory name created", *created);
        if (created->size() > 255)
            Finding("a name of more than 255 bytes created", *created);
        if (created->find_first_of("/\\") != std::string::npos)
            Finding("a name with a path separator created", *created);
        for (const char c : *created)
            if (static_cast<uint8_t>(c) < 0x20 || c == 0x7F)
                Finding("a name with a control character created", *created);
        if (engine::IsValidUtf8(*created) && HoldsDeceptive(*created))
            Finding("a name with a control or direction character created", *created);
    }
    return 0;
}
