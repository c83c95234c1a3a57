#!/usr/bin/env bash
# The export table of Jobrask.dll: every name a host links by.
set -uo pipefail
top=$(cd "$(dirname "$0")/../../.." && pwd)
source "$top/cmake/export-table.sh" "$1"
source "$top/outside/wexa/records/record-exports.sh"
# Nothing by a plain name: every function keeps its C++ name.
plain=$(grep -v '^_Z' <<<"$names" | tr '\n' ' ')
if [ -n "$plain" ]; then
  echo "plain-named exports: $plain"; failed=1
fi
# The mappings and the accessor.
expect _Z15CreateSharedMapPKcm
for m in C1Ev D1Ev 13MakeWarpRelayEP4CWnd 12GetWarpRelayEv 15DeleteWarpRelayEv; do
  expect "_ZN10CXelAccess$m"
done
expect _ZTV10CXelAccess
# The relay, with its virtual table and message map.
for m in C1EP4CWnd D1Ev 13SetCProxyPassEP10CProxyPass 13SetCInterPassEP10CInterPass 13GetCProxyPassEv \
         13GetCInterPassEv 12GetParentWndEv 10SetWEXAObjEP8CWEXAObj 12SetReceiveDBEl 14GetReceiveDBIDEv \
         8GetYorloEv 21SetSOLVSecretPassWordEPKc 14SetPDAPassWordEPKcS1_ 6LineOnEv 7LineOffEv \
         14InterProxyOpenEv 15InterProxyCloseEv 12InterDestroyEl 10DataBackupEi 11DataRestoreEiPKcP5CTime \
         13XELMessageBoxEjj 10InterErrorEj 11GetSendModeEv 11GetLineModeEj 11SetLineModeEji 11GetLineInfoEv \
         11SetLineInfoEi 11ViewMessageEv 16CloseViewMessageEv 17GetThisMessageMapEv; do
  expect "_ZN10CWarpRelay$m"
done
expect _ZTV10CWarpRelay
expect _ZNK10CWarpRelay13GetMessageMapEv
# The companions.
for m in C1EP10CWarpRelay D1Ev 9ProxyOpenEv 10ProxyCloseEv 13GetProxyStateEv 18SendSecretPassWordEv \
         15SendPDAPassWordEv 8LineOpenEv 9LineCloseEv; do
  expect "_ZN10CProxyPass$m"
done
expect _ZTV10CProxyPass
for m in C1EP10CWarpRelay D1Ev 8CommOpenEv 9CommCloseEv 10SetWEXAObjEP8CWEXAObj 12SetReceiveDBEl \
         14GetReceiveDBIDEv 7ConnectEv 10DisconnectEv 6BackupEv 7RestoreEv; do
  expect "_ZN10CInterPass$m"
done
expect _ZTV10CInterPass
expect _ZN15CViewMessageDlgC1EP4CWnd
# The digest class's inline functions.
for f in F G H I; do
  expect "_ZN3MD51${f}Emmm"
done
expect _ZN3MD5aSERKS_
# The record operations shared with the parts library.
expect_record_exports
if [ $failed -ne 0 ]; then
  echo "0 passed, 1 failed"; exit 1
fi
echo "exports: $(printf '%s\n' "$names" | wc -l) names checked"
