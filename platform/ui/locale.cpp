/*
 * Maps a POSIX locale name to a locale id and an English language name through one constant table,
 * and reads the measurement system from the C library. SystemLocale picks one environment variable
 * and hands its value to LocaleFromPosixName, which tries the full name before the language alone.
 * Nothing is cached, so each call reads the environment again.
 */
#include "platform/ui/locale.h"

#include <cstdlib>
#include <langinfo.h>
#include <locale.h>

namespace ui {

namespace {

struct Row {
    // The language fallback compares the first two characters only, so a row with a three-letter
    // language could match by its full name alone.
    const char* posix; // language, or language_TERRITORY
    int lcid;
    const wchar_t* english;
};

// The first row of a language is its default when the territory is unknown.
const Row kLocales[] = {
    {"en_US", 1033, L"English"},
    {"en_GB", 2057, L"English"},
    {"en_AU", 3081, L"English"},
    {"en_CA", 4105, L"English"},
    {"de_DE", 1031, L"German"},
    {"de_AT", 3079, L"German"},
    {"de_CH", 2055, L"German"},
    {"fr_FR", 1036, L"French"},
    {"fr_BE", 2060, L"French"},
    {"fr_CA", 3084, L"French"},
    {"fr_CH", 4108, L"French"},
    {"it_IT", 1040, L"Italian"},
    {"es_ES", 3082, L"Spanish"},
    {"es_MX", 2058, L"Spanish"},
    {"pt_PT", 2070, L"Portuguese"},
    {"pt_BR", 1046, L"Portuguese"},
    {"nl_NL", 1043, L"Dutch"},
    {"nl_BE", 2067, L"Dutch"},
    {"da_DK", 1030, L"Danish"},
    {"sv_SE", 1053, L"Swedish"},
    {"nb_NO", 1044, L"Norwegian (Bokmal)"},
    {"fi_FI", 1035, L"Finnish"},
    {"pl_PL", 1045, L"Polish"},
    {"cs_CZ", 1029, L"Czech"},
    {"sk_SK", 1051, L"Slovak"},
    {"sl_SI", 1060, L"Slovenian"},
    {"hr_HR", 1050, L"Croatian"},
    {"hu_HU", 1038, L"Hungarian"},
    {"ro_RO", 1048, L"Romanian"},
    {"bg_BG", 1026, L"Bulgarian"},
    {"el_GR", 1032, L"Greek"},
    {"tr_TR", 1055, L"Turkish"},
    {"ru_RU", 1049, L"Russian"},
    {"uk_UA", 1058, L"Ukrainian"},
    {"lt_LT", 1063, L"Lithuanian"},
    {"lv_LV", 1062, L"Latvian"},
    {"et_EE", 1061, L"Estonian"},
    {"he_IL", 1037, L"Hebrew"},
    {"ar_SA", 1025, L"Arabic"},
    {"th_TH", 1054, L"Thai"},
    {"ja_JP", 1041, L"Japanese"},
    {"ko_KR", 1042, L"Korean"},
    {"zh_TW", 1028, L"Chinese (Traditional)"},
    {"zh_HK", 3076, L"Chinese (Traditional)"},
    {"zh_CN", 2052, L"Chinese (Simplified)"},
    {"zh_SG", 4100, L"Chinese (Simplified)"},
};

} // namespace

LocaleInfo LocaleFromPosixName(const std::string& posixName) {
    // Drops codeset and modifier: "de_DE.UTF-8" and "de_DE@euro" both become "de_DE".
    std::string name = posixName.substr(0, posixName.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX")
        return {};
    for (const Row& r : kLocales)
        if (name == r.posix)
            return LocaleInfo{r.lcid, r.english};
    std::string language = name.substr(0, name.find('_'));
    // Chinese without a territory: the simplified script is the common default.
    if (language == "zh")
        return LocaleInfo{2052, L"Chinese (Simplified)"};
    // Table order decides here: "de_LU" has no row, so "de" takes the first German one, 1031.
    // Chinese is settled earlier because its first row is zh_TW, 1028.
    for (const Row& r : kLocales) {
        std::string rowLanguage(r.posix, 2);
        if (language == rowLanguage)
            return LocaleInfo{r.lcid, r.english};
    }
    return {};
}

LocaleInfo SystemLocale() {
    // The first variable that is set and not empty decides alone: LC_ALL=C gives English even when
    // LANG names German.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = std::getenv(var); v && *v)
            return LocaleFromPosixName(v);
    return {};
}

std::wstring MeasurementSystem() {
    locale_t user = newlocale(LC_MEASUREMENT_MASK, "", static_cast<locale_t>(0));
    if (user == static_cast<locale_t>(0))
        return L"0";
    const char* system = nl_langinfo_l(_NL_MEASUREMENT_MEASUREMENT, user);
    // The byte holds the number itself, not a digit character. It belongs to the locale object, so
    // it is read before freelocale.
    const bool us = system != nullptr && system[0] == 2;
    freelocale(user);
    return us ? L"1" : L"0";
}

} // namespace ui
