/*
 * Turns short secret texts into encrypted, printable strings and back, under one random key kept
 * in a file of the current user. ProtectText and UnprotectText mirror each other: both fetch the
 * key through LoadKey, use it for one libsodium call and then wipe it, so the key file is read
 * again for the next call. Protecting may create that file, unprotecting only reads it.
 */
#include "platform/registry/data_protection.h"

#include "platform/files/posix_io.h"
#include "platform/text/utf8.h"

#include <sodium.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace registry {

namespace {

constexpr const wchar_t kPrefix[] = L"VDP1:";
// Must equal the number of characters in kPrefix: LooksProtected compares this many and
// UnprotectText cuts this many off.
constexpr std::size_t kPrefixLength = 5;
constexpr std::size_t kKeyBytes = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;
constexpr std::size_t kNonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr std::size_t kTagBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;

// Keeps threads of this process apart while a key is made: the temporary file's name holds only
// the process id, so two threads would otherwise collide on it.
std::mutex keyMutex;

// Empty when neither variable holds an absolute path and the user database gives no home. A
// relative XDG_CONFIG_HOME is ignored; without a usable one, HOME=/home/me gives /home/me/.config.
std::string ConfigFolder() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    std::string base;
    if (home != nullptr && home[0] == '/') {
        base = home;
    } else if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) {
        base = pw->pw_dir;
    }
    return base.empty() ? std::string() : base + "/.config";
}

bool MakeFolder(const std::string& path, mode_t mode) {
    if (mkdir(path.c_str(), mode) == 0)
        return true;
    struct stat st {};
    return errno == EEXIST && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ReadAll(int fd, unsigned char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = read(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads a key file that only its owner, this user, may read and write.
bool ReadKey(const std::string& path, unsigned char* key) {
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    // The checks use the open descriptor, so they concern the very file that is then read. The
    // mask 077 picks the rights of group and others: 0600 passes, 0640 leaves 040 and is refused.
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0 &&
              st.st_size == static_cast<off_t>(kKeyBytes) && ReadAll(fd, key, kKeyBytes);
    close(fd);
    if (!ok)
        std::fprintf(stderr, "data protection: key file %s is not a private %zu-byte file of this user\n", path.c_str(),
                     kKeyBytes);
    return ok;
}

// The user's key: read, or made the first time (create-exclusive, so two starting programs end up
// with the same key).
bool LoadKey(unsigned char* key, bool create) {
    if (sodium_init() < 0)
        return false;
    std::lock_guard<std::mutex> lock(keyMutex);
    const std::string folder = ConfigFolder();
    if (folder.empty())
        return false;
    const std::string own = folder + "/veltra-field";
    const std::string path = DataProtectionKeyPath();
    // A key file that exists but fails ReadKey's checks is an error, not a reason to make a new
    // one: texts under the old key would become unreadable.
    if (access(path.c_str(), F_OK) == 0)
        return ReadKey(path, key);
    if (!create || !MakeFolder(folder, 0700) || !MakeFolder(own, 0700))
        return false;
    const std::string temporary = path + ".new." + std::to_string(getpid());
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    randombytes_buf(key, kKeyBytes);
    // Flushed before link() gives the file its final name, so another process does not find a
    // partly written key there.
    bool written = files::WriteAll(fd, reinterpret_cast<const char*>(key), kKeyBytes) && fsync(fd) == 0;
    close(fd);
    // link() fails when another process placed its key first; that key then counts.
    bool placed = written && link(temporary.c_str(), path.c_str()) == 0;
    unlink(temporary.c_str());
    if (placed)
        return true;
    // The key just made is dropped and whatever stands at the final path is used; after a failed
    // write with no such file, ReadKey fails too.
    sodium_memzero(key, kKeyBytes);
    return ReadKey(path, key);
}

} // namespace

std::string DataProtectionKeyPath() {
    const std::string folder = ConfigFolder();
    return folder.empty() ? std::string() : folder + "/veltra-field/data-protection.key";
}

bool LooksProtected(const std::wstring& text) {
    return text.compare(0, kPrefixLength, kPrefix) == 0;
}

bool ProtectText(const std::wstring& plain, const std::wstring& context, std::wstring& protectedText) {
    protectedText.clear();
    unsigned char key[kKeyBytes];
    if (!LoadKey(key, true))
        return false;
    const std::string message = text::WideToUtf8(plain);
    const std::string ad = text::WideToUtf8(context);
    // The layout is nonce, cipher text, tag. A 4-byte text takes 24 + 4 + 16 = 44 bytes, which
    // become 60 base64 characters, or 65 with the prefix.
    std::vector<unsigned char> sealed(kNonceBytes + message.size() + kTagBytes);
    // A fresh nonce per call means that the same text protected twice gives two different results.
    randombytes_buf(sealed.data(), kNonceBytes);
    unsigned long long sealedLength = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        sealed.data() + kNonceBytes, &sealedLength, reinterpret_cast<const unsigned char*>(message.data()),
        message.size(), reinterpret_cast<const unsigned char*>(ad.data()), ad.size(), nullptr, sealed.data(), key);
    sodium_memzero(key, kKeyBytes);
    const std::size_t total = kNonceBytes + static_cast<std::size_t>(sealedLength);
    std::string encoded(sodium_base64_ENCODED_LEN(total, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(encoded.data(), encoded.size(), sealed.data(), total, sodium_base64_VARIANT_ORIGINAL);
    encoded.resize(std::char_traits<char>::length(encoded.c_str()));
    protectedText = kPrefix + text::Utf8ToWide(encoded);
    return true;
}

bool UnprotectText(const std::wstring& protectedText, const std::wstring& context, std::wstring& plain) {
    if (!LooksProtected(protectedText))
        return false;
    const std::string encoded = text::WideToUtf8(protectedText.substr(kPrefixLength));
    if (encoded.empty()) // the prefix alone: no nonce, no tag
        return false;
    std::vector<unsigned char> sealed(encoded.size());
    std::size_t sealedLength = 0;
    // With no end pointer and no characters to ignore, decoding fails on any stray character. The
    // length test keeps the subtraction below from wrapping.
    if (sodium_init() < 0 ||
        sodium_base642bin(sealed.data(), sealed.size(), encoded.data(), encoded.size(), nullptr, &sealedLength, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        sealedLength < kNonceBytes + kTagBytes)
        return false;
    unsigned char key[kKeyBytes];
    // No key is created here: one made now could not open a text sealed earlier.
    if (!LoadKey(key, false))
        return false;
    const std::string ad = text::WideToUtf8(context);
    std::string message(sealedLength - kNonceBytes - kTagBytes, '\0');
    unsigned long long messageLength = 0;
    const int result = crypto_aead_xchacha20poly1305_ietf_decrypt(
        reinterpret_cast<unsigned char*>(message.data()), &messageLength, nullptr, sealed.data() + kNonceBytes,
        sealedLength - kNonceBytes, reinterpret_cast<const unsigned char*>(ad.data()), ad.size(), sealed.data(), key);
    sodium_memzero(key, kKeyBytes);
    if (result != 0)
        return false;
    message.resize(static_cast<std::size_t>(messageLength));
    plain = text::Utf8ToWide(message);
    sodium_memzero(message.data(), message.size());
    return true;
}

} // namespace registry
