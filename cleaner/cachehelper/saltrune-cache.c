/* The URL cache of a Wine prefix, walked and cleared through Wine's own WinINet. Saltrune
 * runs this small Windows program under wine as "saltrune-cache serve" and speaks to it
 * line by line, so one Wine start serves the whole walk:
 *
 *   list           one line "url <hex>" per cache entry, its source URL in hexadecimal bytes;
 *                  then the line "end", or "error <number>" when the cache could not be read
 *                  whole
 *   delete <hex>   deletes the entry of that URL; answers "<hex> <number>": the request's own
 *                  hexadecimal text, then 0 or the Windows error number
 *
 * Hexadecimal keeps any byte of a URL (line breaks included) intact on the way. Each answer
 * names what it answers, so a stray line (from a DLL, say) is never taken for an answer. The
 * program ends at the end of its input. */
#include <windows.h>
#include <wininet.h>

#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static void put_url(const char *text)
{
    fputs("url ", stdout);
    for (const unsigned char *p = (const unsigned char *)text; *p; ++p)
        printf("%02x", *p);
    putchar('\n');
}

/* The next entry into *buffer, which grows as WinINet asks; FALSE with *error when the walk
 * ends (ERROR_NO_MORE_ITEMS) or fails. */
static BOOL next_entry(HANDLE *find, INTERNET_CACHE_ENTRY_INFOA **buffer, DWORD *capacity, DWORD *error)
{
    for (;;) {
        DWORD size = *capacity;
        BOOL ok;
        if (*find == NULL) {
            *find = FindFirstUrlCacheEntryA(NULL, *buffer, &size);
            ok = *find != NULL;
        } else {
            ok = FindNextUrlCacheEntryA(*find, *buffer, &size);
        }
        if (ok)
            return TRUE;
        *error = GetLastError();
        if (*error != ERROR_INSUFFICIENT_BUFFER || size <= *capacity)
            return FALSE;
        INTERNET_CACHE_ENTRY_INFOA *larger = realloc(*buffer, size);
        if (!larger) {
            *error = ERROR_NOT_ENOUGH_MEMORY;
            return FALSE;
        }
        *buffer = larger;
        *capacity = size;
    }
}

static void list(void)
{
    HANDLE find = NULL;
    DWORD capacity = 4096, error = ERROR_NOT_ENOUGH_MEMORY;
    INTERNET_CACHE_ENTRY_INFOA *buffer = malloc(capacity);
    while (buffer && next_entry(&find, &buffer, &capacity, &error)) {
        if (buffer->lpszSourceUrlName)
            put_url(buffer->lpszSourceUrlName);
    }
    if (find)
        FindCloseUrlCache(find);
    free(buffer);
    if (error != ERROR_NO_MORE_ITEMS && error != ERROR_FILE_NOT_FOUND)
        printf("error %lu\n", (unsigned long)error);
    else
        printf("end\n");
    fflush(stdout);
}

static int hex_value(int c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

static void delete_entry(const char *hex)
{
    static char url[65536 + 1];
    size_t length = strlen(hex), n = 0;
    int bad = length == 0 || length % 2 != 0 || length / 2 >= sizeof url;
    for (size_t i = 0; !bad && i < length; i += 2) {
        const int high = hex_value(hex[i]), low = hex_value(hex[i + 1]);
        if (high < 0 || low < 0 || (high == 0 && low == 0))
            bad = 1;
        else
            url[n++] = (char)(high * 16 + low);
    }
    url[n] = 0;
    unsigned long result = ERROR_INVALID_PARAMETER;
    if (!bad)
        result = DeleteUrlCacheEntryA(url) ? 0 : GetLastError();
    printf("%s %lu\n", hex, result);
    fflush(stdout);
}

int main(int argc, char **argv)
{
    static char line[65536 * 2 + 16];
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
    if (argc != 2 || strcmp(argv[1], "serve") != 0) {
        fprintf(stderr, "usage: saltrune-cache serve\n");
        return 1;
    }
    while (fgets(line, sizeof line, stdin)) {
        line[strcspn(line, "\r\n")] = 0;
        if (strcmp(line, "list") == 0) {
            list();
        } else if (strncmp(line, "delete ", 7) == 0) {
            delete_entry(line + 7);
        } else {
            printf("%lu\n", (unsigned long)ERROR_INVALID_PARAMETER);
            fflush(stdout);
        }
    }
    return 0;
}
