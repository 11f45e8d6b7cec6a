// The program's relative relocations (some 17,000, one for each pointer in
// its vtables and tables) are stored packed (DT_RELR), a few kilobytes
// instead of 400 KiB read at every start. glibc loads a program with packed
// relocations only if it names the glibc version that brought them in,
// GLIBC_ABI_DT_RELR. Newer linkers add that need themselves; lld 14 does
// not, so this reference to the version's marker symbol adds it. Linked
// into the program only, where the build packs its relocations
// (src/app/CMakeLists.txt).

extern "C" {
extern char GLIBC_ABI_DT_RELR __attribute__((weak));
}
__asm__(".symver GLIBC_ABI_DT_RELR, GLIBC_ABI_DT_RELR@GLIBC_ABI_DT_RELR");

extern "C" __attribute__((used)) void *const tallowin_needs_packed_relocations = &GLIBC_ABI_DT_RELR;
