#pragma once

#include <map>
#include <regex>
#include <string>
#include <string_view>

// Header names compare without regard to case, as HTTP has them.
struct CaselessLess {
    bool operator()(std::string_view a, std::string_view b) const;
    using is_transparent = void;
};
using HttpHeaders = std::multimap<std::string, std::string, CaselessLess>;

// One field of a multipart/form-data body: a text field, or a file when it
// came with a file name.
struct FormPart {
    std::string name;
    std::string content;
    std::string filename;
    std::string content_type;
};

// A request as a route sees it: its head, its whole body, and what the
// route's pattern captured of the path.
struct Request {
    std::string method;
    std::string path;         // percent-decoded, without the query
    std::string remote_addr;  // the peer's address, as text
    HttpHeaders headers;
    std::string body;
    std::smatch matches;
    std::multimap<std::string, FormPart> files;  // multipart fields by name

    [[nodiscard]] bool has_header(std::string_view name) const;
    // The first value of the header, or empty.
    [[nodiscard]] std::string get_header_value(std::string_view name) const;
    [[nodiscard]] bool is_multipart_form_data() const;
};

// What a route answers; the server writes it out with its length.
struct Response {
    int status = 200;
    HttpHeaders headers;
    std::string body;

    void set_header(std::string name, std::string value);
};

// Splits a multipart/form-data body at the boundary its Content-Type names.
// False for a body that is not well-formed multipart.
bool parseFormData(std::string_view contentType, std::string_view body,
                   std::multimap<std::string, FormPart>& fields);

// %XX sequences decoded; anything else, '+' too, kept as it is.
std::string percentDecoded(std::string_view text);
