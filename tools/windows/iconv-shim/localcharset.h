/* The locale's character set, as the spreadsheet reader asks for it on Windows. */
#ifndef WATERBOOK_LOCALCHARSET_SHIM_H
#define WATERBOOK_LOCALCHARSET_SHIM_H
#ifdef __cplusplus
extern "C" {
#endif
const char* locale_charset(void);
#ifdef __cplusplus
}
#endif
#endif
