#pragma once

#include <optional>
#include <string>
#include <string_view>

// Uploaded files, each under a generated name in the data directory's
// "files" folder; an uploaded file name never reaches the file system.
class FileStore {
  public:
    explicit FileStore(std::string dir);

    // Writes the bytes durably and gives the new file's id.
    [[nodiscard]] std::string save(std::string_view bytes);
    [[nodiscard]] std::optional<std::string> read(const std::string& id) const;
    void remove(const std::string& id);

  private:
    [[nodiscard]] std::string pathFor(const std::string& id) const;

    std::string m_dir;
};

// The last path component of an uploaded name, without control characters
// or the characters that turn text's direction, without the dots and blanks
// at its end that a file system drops, at most 255 bytes; "file" when
// nothing is left.
std::string bareFileName(std::string_view name);
