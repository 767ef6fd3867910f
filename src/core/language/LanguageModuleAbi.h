#pragma once

// What a language module (a shared library) exports, all with C linkage and no arguments
// except where shown:
//
//   const char* GetModuleKey();   exactly ZORVIK_LANGUAGE_MODULE_KEY, or the module is refused
//   const char* GetLanguage();    the language's name in UTF-8, or null to hide the module
//   const ZorvikLanguageText* GetTexts(int* count);
//                                 every numbered text of the program, translated
//   const unsigned char* GetPicture(int id, int* size);
//                                 picture id as PNG bytes (127: the 200 x 18 picture of the
//                                 language dialog), or null
//
// The module owns what it returns; it stays valid while the module is loaded.

#define ZORVIK_LANGUAGE_MODULE_KEY "Zorvik Language DLL #2.12"

struct ZorvikLanguageText
{
    int id;
    const char16_t* text;
};

using ZorvikGetModuleKey = const char* (*)();
using ZorvikGetLanguage = const char* (*)();
using ZorvikGetTexts = const ZorvikLanguageText* (*)(int* count);
using ZorvikGetPicture = const unsigned char* (*)(int id, int* size);
