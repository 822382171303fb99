#pragma once
// A strict reader met JSON it does not accept. Thrown only inside parse steps: ApiClient::call
// turns it (like any exception there) into a Failure of kind unknown.
#include <stdexcept>

class ParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
