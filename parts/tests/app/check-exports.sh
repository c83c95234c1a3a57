#!/usr/bin/env bash
# The export table of VEMOParts.dll: every name a host or the viewer links by.
set -uo pipefail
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
# The one export by plain name, and no decorated twin of it.
expect GetVersionInfo
refuse 'GetVersionInfo@4'
refuse _GetVersionInfo
# Data.
for n in MsgId m_pDllComVEMOPartsApp m_pDllComPartsComObj mDllComMsgBoxState \
         mDllComMsgBoxStyle m_DllComsecret m_DllHolidayFgTbl m_HolidayDBid nMemorialAry; do
  expect "$n"
done
# The default-colour table is each module's own.
refuse PimColorDefaults
# Free functions keep their C++ names.
expect _Z12InitPartsDLLv
expect _Z11GetPartsAppv
expect _Z19GetMessageBoxStatusv
expect _Z18GetMessageBoxStylev
# The record operations shared with the communication start-up library.
expect _ZN10PASSWD_INFaSERKS_
expect _ZN7ACCOUNTaSERKS_
expect _ZN8CChkItemaSERKS_
expect _ZN10CTipIDListC1Ev
expect _ZN10CTipIDListD1Ev
expect _ZN10CTipIDListD0Ev
for m in 7GetDays 13GetTotalHours 8GetHours 15GetTotalMinutes 10GetMinutes \
         15GetTotalSeconds 10GetSeconds; do
  expect "_ZNK12CPIMTimeSpan${m}Ev"
done
# The application object and the GDI set.
expect _ZN13CVEMOPartsAppC1Ev
expect _ZN13CVEMOPartsApp13SetUrlAddressE7CString
expect _ZN13CVEMOPartsApp10GetAppFontEj
expect _ZN13CVEMOPartsApp13GetAppPaletteEv
expect _ZN13CVEMOPartsApp15InitPaletteCodeEP8CPalette
expect _ZN13CVEMOPartsApp18GetApplicationInfoElP8CWEXAObjPcPS2_Pt
expect _ZN13CVEMOPartsApp18SetApplicationInfoElP8CWEXAObjPcS2_t
expect _ZN13CVEMOPartsApp24GetApplicationProfileIntElP8CWEXAObjPKcS3_lRl
expect _ZN12CPartsComObjC1Ev
if [ $failed -ne 0 ]; then
  echo "0 passed, 1 failed"; exit 1
fi
echo "exports: $(printf '%s\n' "$names" | wc -l) names checked"
