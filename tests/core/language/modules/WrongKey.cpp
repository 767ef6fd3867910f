// A module of another version: the loader must neither load nor list it.
#include "language/LanguageModuleAbi.h"

extern "C" __attribute__((visibility("default"))) const char* GetModuleKey()
{
    return "Zorvik Language DLL #2.11";
}

extern "C" __attribute__((visibility("default"))) const char* GetLanguage()
{
    return "Ancien";
}

extern "C" __attribute__((visibility("default"))) const ZorvikLanguageText* GetTexts(int* count)
{
    static const ZorvikLanguageText texts[] = {{1056, u"Old preferences"}};
    *count = 1;
    return texts;
}
