/*
 * Decodes UTF-8 into wide text by hand, lists a folder's entries through std::filesystem, and
 * copies a file through the atomic save. Both listing functions share one template that keeps the
 * entries a predicate accepts and sorts their names. A listing error is shown in a message box,
 * and the names gathered before it are kept. The copy reads the source in 1 MiB chunks and commits
 * the target only when every read and write succeeded.
 */
#include "data/PlatformHelpers.h"

#include "data/AtomicSave.h"
#include "data/UiSeams.h"

#include <cstdio>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::wstring NewWideString(const std::string& text)
{
    std::wstring out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        unsigned char c = s[i];
        char32_t cp;
        std::size_t len;
        // The lead byte sets the length and its payload bits: 0xE2 gives len 3 and cp 2. A stray
        // continuation byte or a lead from 0xF8 up becomes U+FFFD.
        if (c < 0x80) { cp = c; len = 1; }
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; len = 2; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; len = 3; }
        else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; len = 4; }
        else { out.push_back(L'\uFFFD'); ++i; continue; }
        // Each following byte must be 10xxxxxx and adds 6 bits: E2 82 AC gives 2, then 0x82, then
        // 0x20AC. A sequence cut off by the end of the text fails.
        bool ok = i + len <= n;
        for (std::size_t k = 1; ok && k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values beyond U+10FFFF are not characters.
        static const char32_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (ok && (cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        // Only one byte is consumed on failure, so the bytes after a bad lead are decoded on their
        // own.
        if (!ok) { out.push_back(L'\uFFFD'); ++i; continue; }
        out.push_back(static_cast<wchar_t>(cp));
        i += len;
    }
    return out;
}

namespace {

void ShowFilesystemError(const fs::filesystem_error& e)
{
    ShowMessageBox(std::string("Filesystem error: ") + e.what(), "Information", MessageIcon::Information);
}

template <typename Accept>
std::vector<std::string> ListEntries(const std::string& folder, Accept accept)
{
    std::vector<std::string> names;
    try {
        for (const auto& entry : fs::directory_iterator(PathFromUtf8(folder))) {
            if (accept(entry)) names.push_back(Utf8FromPath(entry.path().filename()));
        }
    } catch (const fs::filesystem_error& e) {
        // Errors from opening the folder, from advancing, or from an entry's type check all end
        // the listing here.
        ShowFilesystemError(e);
    }
    // The platform's listing order is arbitrary: show names in a stable order.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

std::vector<std::string> ListSubfolders(const std::string& folder)
{
    return ListEntries(folder, [](const fs::directory_entry& e) { return e.is_directory(); });
}

std::vector<std::string> ListFilesWithExtension(const std::string& folder, const std::string& extension)
{
    return ListEntries(folder, [&](const fs::directory_entry& e) {
        // extension() keeps its leading dot and takes only the last one, so "a.tar.gz" matches
        // ".gz" and not "gz".
        return e.is_regular_file() && Utf8FromPath(e.path().extension()) == extension;
    });
}

bool CopyFileTo(const std::string& from, const std::string& to)
{
    // Through the atomic save, so a copy that fails midway never leaves a partial file behind.
    std::FILE* in = std::fopen(from.c_str(), "rb");
    if (!in) return false;
    AtomicFileClass out(to);
    bool ok = out.Open();
    // 1 << 20 gives a 1,048,576-byte buffer.
    std::vector<char> buffer(1 << 20);
    while (ok) {
        std::size_t n = std::fread(buffer.data(), 1, buffer.size(), in);
        if (n > 0) ok = out.Write(buffer.data(), n);
        // A short read means either the end of the file or an error, and ferror tells them apart.
        // A file whose size is an exact multiple of the buffer stops only at the next read, which
        // returns 0.
        if (n < buffer.size()) {
            if (std::ferror(in)) ok = false;
            break;
        }
    }
    std::fclose(in);
    // Because of the short-circuit, Commit is reached only when opening, every write and every
    // read succeeded.
    return ok && out.Commit();
}
