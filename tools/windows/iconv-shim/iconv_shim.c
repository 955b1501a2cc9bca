/* See iconv.h. A converter is the Windows code page number of its source, kept in the
   handle itself; UTF-16LE input is taken as the Windows wide string it already is. */
#include "iconv.h"
#include "localcharset.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

/* Windows' code page number for UTF-16LE; iconv copies such input straight into the wide buffer
   instead of calling MultiByteToWideChar. */
enum { utf16le = 1200 };

/* Maps an encoding name, ignoring case, to a code page number, or to 0 when the name is unknown.
   After "CP" only digits may follow, giving a value in 1..65535 that the system accepts, so
   "cp1251" gives 1251 and "CP12x" gives 0. */
static unsigned code_page_of(const char* name) {
    if (_stricmp(name, "ASCII") == 0 || _stricmp(name, "US-ASCII") == 0)
        return 20127;
    if (_stricmp(name, "UTF-16LE") == 0)
        return utf16le;
    if (_stricmp(name, "UTF-8") == 0)
        return CP_UTF8;
    if (_stricmp(name, "MacRoman") == 0)
        return 10000;
    if (_strnicmp(name, "CP", 2) == 0 && name[2] != '\0') {
        char* end = NULL;
        unsigned long page = strtoul(name + 2, &end, 10);
        if (*end == '\0' && page > 0 && page < 65536 && IsValidCodePage((UINT)page))
            return (unsigned)page;
    }
    return 0;
}

iconv_t iconv_open(const char* to_code, const char* from_code) {
    unsigned page = code_page_of(from_code);
    /* Only conversions into UTF-8 open. The handle is the source page number itself, so nothing is
       allocated and iconv_close has nothing to free. */
    if (_stricmp(to_code, "UTF-8") != 0 || page == 0) {
        errno = EINVAL;
        return (iconv_t)-1;
    }
    return (iconv_t)(size_t)page;
}

size_t iconv(iconv_t cd, char** in, size_t* in_left, char** out, size_t* out_left) {
    unsigned page = (unsigned)(size_t)cd;
    if (in == NULL || *in == NULL || *in_left == 0)
        return 0;
    /* Keeps the byte count within int for the Windows calls, which take int lengths. */
    if (*in_left > 0x3FFFFFFF) {
        errno = EINVAL;
        return (size_t)-1;
    }
    wchar_t* wide = NULL;
    int wide_length = 0;
    if (page == utf16le) {
        if (*in_left % 2 != 0) {
            errno = EINVAL;
            return (size_t)-1;
        }
        wide_length = (int)(*in_left / 2);
        wide = (wchar_t*)malloc((size_t)wide_length * sizeof(wchar_t));
        if (wide == NULL) {
            errno = ENOMEM;
            return (size_t)-1;
        }
        memcpy(wide, *in, *in_left);
    } else {
        /* The first call only measures the wide length; the second fills a buffer of that size. */
        wide_length = MultiByteToWideChar(page, 0, *in, (int)*in_left, NULL, 0);
        if (wide_length <= 0) {
            errno = EILSEQ;
            return (size_t)-1;
        }
        wide = (wchar_t*)malloc((size_t)wide_length * sizeof(wchar_t));
        if (wide == NULL) {
            errno = ENOMEM;
            return (size_t)-1;
        }
        MultiByteToWideChar(page, 0, *in, (int)*in_left, wide, wide_length);
    }
    int needed = WideCharToMultiByte(CP_UTF8, 0, wide, wide_length, NULL, 0, NULL, NULL);
    /* The whole result must fit. On failure nothing is consumed and the pointers stay put, so a
       caller that gets E2BIG can retry with a larger buffer. */
    if (needed <= 0 || (size_t)needed > *out_left) {
        free(wide);
        errno = needed <= 0 ? EILSEQ : E2BIG;
        return (size_t)-1;
    }
    WideCharToMultiByte(CP_UTF8, 0, wide, wide_length, *out, needed, NULL, NULL);
    free(wide);
    *in += *in_left;
    *in_left = 0;
    *out += needed;
    *out_left -= (size_t)needed;
    return 0;
}

int iconv_close(iconv_t cd) {
    (void)cd;
    return 0;
}

/* Returns a name such as CP1252, built from GetACP, in a static buffer that each call rewrites.
   The name is in the form code_page_of accepts. */
const char* locale_charset(void) {
    static char name[16];
    snprintf(name, sizeof name, "CP%u", GetACP());
    return name;
}
