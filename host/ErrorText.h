#pragma once
#include <windows.h>

#include <span>

// One row of the host's error-text table: a status code and its string-table text.
struct ErrorTextEntry {
    HRESULT code;
    UINT stringId;
};

// Every code that has a text of its own.
std::span<const ErrorTextEntry> ErrorTextTable();

// The string-table id of the code's text; codes without a row get the general text. hasOwnText
// tells whether the code had a row.
UINT ErrorTextStringId(HRESULT code, bool& hasOwnText);
