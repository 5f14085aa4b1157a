/* Fills and reads a Wine prefix's URL cache through Wine's WinINet, for the cache cleaner's
 * test:
 *   cachefill entry <url>           a cache entry with a small file behind it
 *   cachefill cookie <url> <cookie> a persistent cookie, as a browser would set it
 *   cachefill has <url>             prints "yes" or "no": is the URL's entry in the cache
 *   cachefill getcookie <url>       prints the cookies sent to that URL, or "none" */
#include <windows.h>
#include <wininet.h>

#include <stdio.h>
#include <string.h>

static int add_entry(const char *url)
{
    char file[MAX_PATH];
    if (!CreateUrlCacheEntryA(url, 0, "htm", file, 0)) {
        fprintf(stderr, "CreateUrlCacheEntryA %lu\n", GetLastError());
        return 2;
    }
    HANDLE h = CreateFileA(file, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    DWORD written = 0;
    if (h == INVALID_HANDLE_VALUE || !WriteFile(h, "<html></html>", 13, &written, NULL)) {
        fprintf(stderr, "CreateFileA %lu\n", GetLastError());
        return 2;
    }
    CloseHandle(h);
    FILETIME never = {0, 0};
    if (!CommitUrlCacheEntryA(url, file, never, never, NORMAL_CACHE_ENTRY, NULL, 0, "htm", NULL)) {
        fprintf(stderr, "CommitUrlCacheEntryA %lu\n", GetLastError());
        return 2;
    }
    return 0;
}

int main(int argc, char **argv)
{
    if (argc == 3 && strcmp(argv[1], "entry") == 0)
        return add_entry(argv[2]);
    if (argc == 4 && strcmp(argv[1], "cookie") == 0) {
        if (!InternetSetCookieA(argv[2], NULL, argv[3])) {
            fprintf(stderr, "InternetSetCookieA %lu\n", GetLastError());
            return 2;
        }
        return 0;
    }
    if (argc == 3 && strcmp(argv[1], "has") == 0) {
        DWORD size = 0;
        BOOL found = GetUrlCacheEntryInfoA(argv[2], NULL, &size) || GetLastError() == ERROR_INSUFFICIENT_BUFFER;
        printf(found ? "yes\n" : "no\n");
        return 0;
    }
    if (argc == 3 && strcmp(argv[1], "getcookie") == 0) {
        char data[4096];
        DWORD size = sizeof data;
        if (InternetGetCookieA(argv[2], NULL, data, &size))
            printf("%s\n", data);
        else
            printf("none\n");
        return 0;
    }
    fprintf(stderr, "usage: cachefill entry <url> | cookie <url> <cookie> | has <url> | getcookie <url>\n");
    return 1;
}
