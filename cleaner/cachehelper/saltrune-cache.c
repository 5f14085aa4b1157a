/* The URL cache of a Wine prefix, walked and cleared through Wine's own WinINet. Saltrune
 * runs this small Windows program under wine:
 *
 *   saltrune-cache list     one line per cache entry: its source URL in hexadecimal bytes;
 *                           then the line "end"
 *   saltrune-cache delete   reads URLs (hexadecimal, one a line) from standard input and
 *                           deletes each entry, answering one line per URL: "0" or the
 *                           Windows error number
 *
 * Hexadecimal keeps any byte of a URL (line breaks included) intact on the way. */
#include <windows.h>
#include <wininet.h>

#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static void put_hex(const char *text)
{
    for (const unsigned char *p = (const unsigned char *)text; *p; ++p)
        printf("%02x", *p);
    putchar('\n');
}

/* The next entry into a buffer that grows as WinINet asks; NULL when the walk ends. */
static INTERNET_CACHE_ENTRY_INFOA *next_entry(HANDLE *find, INTERNET_CACHE_ENTRY_INFOA *buffer, DWORD *capacity,
                                              DWORD *error)
{
    for (;;) {
        DWORD size = *capacity;
        BOOL ok;
        if (*find == NULL) {
            *find = FindFirstUrlCacheEntryA(NULL, buffer, &size);
            ok = *find != NULL;
        } else {
            ok = FindNextUrlCacheEntryA(*find, buffer, &size);
        }
        if (ok) {
            *error = 0;
            return buffer;
        }
        *error = GetLastError();
        if (*error != ERROR_INSUFFICIENT_BUFFER || size <= *capacity)
            return NULL;
        free(buffer);
        buffer = malloc(size);
        if (!buffer) {
            *error = ERROR_NOT_ENOUGH_MEMORY;
            return NULL;
        }
        *capacity = size;
    }
}

static int list(void)
{
    HANDLE find = NULL;
    DWORD capacity = 4096, error = 0;
    INTERNET_CACHE_ENTRY_INFOA *buffer = malloc(capacity);
    if (!buffer)
        return 3;
    while ((buffer = next_entry(&find, buffer, &capacity, &error)) != NULL) {
        if (buffer->lpszSourceUrlName)
            put_hex(buffer->lpszSourceUrlName);
    }
    if (find)
        FindCloseUrlCache(find);
    if (error != ERROR_NO_MORE_ITEMS && error != ERROR_FILE_NOT_FOUND) {
        fprintf(stderr, "The cache could not be read (error %lu).\n", (unsigned long)error);
        return 2;
    }
    printf("end\n");
    return 0;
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

static int delete_entries(void)
{
    static char line[65536 * 2 + 4];
    static char url[65536 + 1];
    while (fgets(line, sizeof line, stdin)) {
        size_t length = strcspn(line, "\r\n"), n = 0;
        int bad = length % 2 != 0;
        for (size_t i = 0; !bad && i < length; i += 2) {
            const int high = hex_value(line[i]), low = hex_value(line[i + 1]);
            if (high < 0 || low < 0 || (high == 0 && low == 0))
                bad = 1;
            else
                url[n++] = (char)(high * 16 + low);
        }
        url[n] = 0;
        if (bad || n == 0) {
            printf("%lu\n", (unsigned long)ERROR_INVALID_PARAMETER);
        } else if (DeleteUrlCacheEntryA(url)) {
            printf("0\n");
        } else {
            printf("%lu\n", (unsigned long)GetLastError());
        }
        fflush(stdout);
    }
    return 0;
}

int main(int argc, char **argv)
{
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
    if (argc == 2 && strcmp(argv[1], "list") == 0)
        return list();
    if (argc == 2 && strcmp(argv[1], "delete") == 0)
        return delete_entries();
    fprintf(stderr, "usage: saltrune-cache list | delete\n");
    return 1;
}
