# Sourced by the import checks of the deliverables (bash), after export-table.sh: what a
# built DLL or program takes from other libraries. A build of an outside library made by
# someone else gives what its callers are known to call and nothing more, and one name
# missing there keeps the whole file from loading; so every name taken from an outside
# library must be on that library's list of known calls.
#   uses_only LIB...      every library linked is a part of Windows, the compiler's
#                         run-time, our class library, or one of LIB
#   imports_only LIB      every name taken from LIB is one of the lines on standard
#                         input: a name as the demangler writes it, "CLASS::*" for every
#                         member of a class, "ordinal N" for an entry taken by number;
#                         lines beginning with "#" and blank lines are comments; when
#                         the library lies next to the file checked (our stand-in of
#                         it), each listed name must be one it exports, so that a
#                         misspelt line is found
#   end_import_check      the verdict, as the exit status
# The first two set failed=1 and say why.

# Parts of Windows and of the compiler's run-time that any of our files may link.
system_libraries='advapi32.dll comctl32.dll comdlg32.dll gdi32.dll imm32.dll kernel32.dll
  msvcrt.dll ole32.dll oleaut32.dll shell32.dll shlwapi.dll user32.dll version.dll
  libgcc_s_dw2-1.dll libstdc++-6.dll libwinpthread-1.dll classlib.dll'

linked_libraries() {
  printf '%s\n' "$table" | awk '/DLL Name:/ { print tolower($3) }'
}

# The names taken from library $1, demangled; an entry taken by number as "ordinal N".
imports_from() {
  printf '%s\n' "$table" |
    awk -v lib="$(tr 'A-Z' 'a-z' <<<"$1")" '
      /DLL Name:/ { on = (tolower($3) == lib); next }
      /^[ \t]*$/ { on = 0 }
      on && $1 ~ /^[0-9a-f]+$/ && NF >= 3 { print ($3 == "<none>" ? "ordinal " $2 : $3) }' |
    i686-w64-mingw32-c++filt -n
}

# The names library file $1 exports, demangled, and each entry's number as "ordinal N".
exports_of() {
  local t
  t=$(i686-w64-mingw32-objdump -p "$1") || return
  printf '%s\n' "$t" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed -n 's/^\s*\[\s*[0-9]*\] //p' |
    i686-w64-mingw32-c++filt -n
  printf '%s\n' "$t" | sed -n 's/^\s*\[\s*[0-9]*\] +base\[\s*\([0-9]*\)\].*/ordinal \1/p'
}

uses_only() {
  local allowed lib
  allowed=" $(tr 'A-Z' 'a-z' <<<"$system_libraries $*" | tr -s ' \n' '  ') "
  for lib in $(linked_libraries); do
    if [[ "$allowed" != *" $lib "* ]]; then
      echo "links $lib, which is none of the libraries it is known to use"; failed=1
    fi
  done
}

imports_only() {
  local lib=$1 name line ok
  local -a known=()
  while IFS= read -r line; do
    line=${line%%$'\r'}
    [[ -z "${line// }" || "$line" == \#* ]] && continue
    known+=("$line")
  done
  while IFS= read -r name; do
    [ -n "$name" ] || continue
    ok=0
    for line in "${known[@]}"; do
      if [ "$name" = "$line" ] || { [[ "$line" == *'::*' ]] && [[ "$name" == "${line%\*}"* ]]; }; then
        ok=1; break
      fi
    done
    if [ $ok -eq 0 ]; then
      echo "imports $name from $lib, which is not among its known calls"; failed=1
    fi
  done < <(imports_from "$lib")
  local file exported
  file="$(dirname "$dll")/$lib"
  [ -f "$file" ] || return 0
  exported=$(exports_of "$file")
  for line in "${known[@]}"; do
    [[ "$line" == *'::*' ]] && continue
    if ! grep -qxF -- "$line" <<<"$exported"; then
      echo "lists $line as a call of $lib, which $file does not export"; failed=1
    fi
  done
}

# The verdict of the check, as its exit status.
end_import_check() {
  if [ $failed -ne 0 ]; then
    echo "0 passed, 1 failed"; exit 1
  fi
  echo "imports: $(linked_libraries | wc -l) libraries checked"
}
