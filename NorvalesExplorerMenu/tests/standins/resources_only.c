/* A library that carries only the extension's dialog resources. */
int pelorin_dialogs_resources_marker(void) {
  return 0;
}
