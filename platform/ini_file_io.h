#pragma once

// Whole-file reads, and the one way Corvane writes a file (the service file's edits, the
// registry files it exports): the file is replaced atomically, so a crash or a failed write
// never leaves half a file behind.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// The bytes of an ordinary file; nullopt when it is missing, not an ordinary file or cannot
// be read. The string has room for spare more bytes, so that much can be added without
// moving the file's bytes to a larger block.
std::optional<std::string> ReadWholeFile(const std::string& path, std::size_t spare = 0);

// Reads the whole ordinary file at path into bytes, at most limit of them. The file is opened
// without waiting (a pipe named as the file does not hang the read) and must be an ordinary
// file: a folder, a device or a pipe is refused, and so is a file larger than limit, before
// its bytes are read. Empty when read, otherwise the reason, for the user ("it is a folder").
std::string ReadOrdinaryFile(const std::string& path, std::uint64_t limit, std::string& bytes);

// Puts bytes in the place of the file at path: written to a temporary file in the same
// folder, made exclusively under a name of its own that nobody can foresee (never through a
// link planted there), flushed to disk and renamed over the file, with the file's
// permissions (POSIX) or attributes (Windows) kept. A symbolic link stays a link and the file
// it names is replaced; a link that names no file is refused. A missing file is created when
// its folder exists. Refused, with nothing written: a folder, a device, a pipe or anything
// else that is not an ordinary file, and a read-only file (POSIX: no write permission for
// anyone or for us). A failed step removes the temporary again. Empty when the bytes are in
// place, otherwise the reason, for the user ("it is a folder").
std::string ReplaceFileContents(const std::string& path, std::string_view bytes);

// The same with the bytes made while they are written: produce hands them to write in parts
// (write returns false once a write failed; the rest is then not written). The file is put
// in place only when produce returns; an exception from produce removes the temporary, leaves
// the file as it was and goes on to the caller.
using FileContentsProducer =
    std::function<void(const std::function<bool(std::string_view part)>& write)>;
std::string ReplaceFileContentsWith(const std::string& path, const FileContentsProducer& produce);

// Hands the file's current bytes (empty for a missing file) to edit and puts what it returns
// in the file's place as ReplaceFileContents does. False, with the file untouched, when edit
// returns nullopt or ReplaceFileContents would refuse the file or fail. An edit that changes
// nothing writes nothing. Once the file is in place (or found unchanged), temporaries of this
// writer for it that a killed writer left behind are removed: only ordinary files of our own with
// exactly such a name, from ended processes.
bool EditFileAtomically(const std::string& path,
                        const std::function<std::optional<std::string>(std::string_view)>& edit);

// The same, with the edit made in the bytes as read instead of in a copy, so a big file is
// held once: edit returns true when it changed them, false when it did not (nothing is then
// written) and nullopt to refuse. spare is passed to ReadWholeFile.
bool EditFileInPlace(const std::string& path, std::size_t spare,
                     const std::function<std::optional<bool>(std::string& bytes)>& edit);

}  // namespace corvane
