# Sourced by the export checks of the DLLs (bash): reads the export table of $1 into
# $names and gives expect NAME (the table must hold it) and refuse NAME (it must not);
# each sets failed=1 and says why. Ends the check at once when the table cannot be read.
dll=$1
table=$(i686-w64-mingw32-objdump -p "$dll") || { echo "cannot read $dll"; exit 1; }
names=$(printf '%s\n' "$table" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' |
        sed -n 's/^\s*\[\s*[0-9]*\] //p')
failed=0
expect() {
  if ! grep -qx -- "$1" <<<"$names"; then
    echo "missing export: $1"; failed=1
  fi
}
refuse() {
  if grep -qx -- "$1" <<<"$names"; then
    echo "unexpected export: $1"; failed=1
  fi
}
