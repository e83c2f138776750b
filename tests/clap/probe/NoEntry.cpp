// A shared library without clap_entry, for the host's load errors.
extern "C" __attribute__((visibility("default"))) int qf_not_a_plugin()
{
  return 0;
}
