/* iconv for the Windows build of the spreadsheet reader: a shim over the code page
   conversions of the Windows API (MultiByteToWideChar, WideCharToMultiByte). It converts
   from the code pages a workbook may declare (CPnnnn, ASCII, MacRoman, UTF-16LE) to UTF-8,
   whole strings at a time, which is all the reader asks of it. */
#ifndef WATERBOOK_ICONV_SHIM_H
#define WATERBOOK_ICONV_SHIM_H
#include <stddef.h>
#ifdef __cplusplus
extern "C" {
#endif
typedef void* iconv_t;
iconv_t iconv_open(const char* to_code, const char* from_code);
size_t iconv(iconv_t cd, char** in, size_t* in_left, char** out, size_t* out_left);
int iconv_close(iconv_t cd);
#ifdef __cplusplus
}
#endif
#endif
