# Sourced by the export checks of the libraries that link records/WexaRecords.cpp (after
# cmake/export-table.sh): the names each of them must export.
expect_record_exports() {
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
}
