// A module with the right key but no GetLanguage: it loads at start, but the language dialog
// does not offer it.
#include "language/LanguageModuleAbi.h"

extern "C" __attribute__((visibility("default"))) const char* GetModuleKey()
{
    return ZORVIK_LANGUAGE_MODULE_KEY;
}

extern "C" __attribute__((visibility("default"))) const ZorvikLanguageText* GetTexts(int* count)
{
    static const ZorvikLanguageText texts[] = {{1056, u"Nameless preferences"}, {90, u"Nameless"}};
    *count = 2;
    return texts;
}
