#pragma once
// What the demo's starter needs of Windows, in wide texts: the user's
// language, telling the user, the environment, files and folders.
#include <string>

namespace nimla::demo {

// The user's interface language is Chinese (else the texts are English).
bool Chinese();

// Says the text to the user: on standard error when there is one, else in a
// message box (an exclamation for a problem, an information otherwise).
void Say(const std::wstring& text, bool problem);

std::wstring Environment(const wchar_t* name);
std::wstring Parent(const std::wstring& path);
std::wstring OwnFolder();
bool Exists(const std::wstring& path);
// Makes the folder and whatever parents it lacks.
bool MakeFolder(const std::wstring& path);

std::string Utf8(const std::wstring& text);
// In the ANSI code page, GBK on the stations: what the A functions and a
// program's narrow standard input take.
std::string Ansi(const std::wstring& text);
std::wstring FromAnsi(const std::string& text);

bool ReadAll(const std::wstring& path, std::string& out);
// Beside and renamed into place.
bool WriteWhole(const std::wstring& path, const std::string& bytes);

}  // namespace nimla::demo
