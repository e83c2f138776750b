#pragma once

namespace iplug
{
class IParam;

// The seam between the plug-in and its editor. The plug-in side implements the calls an editor makes (the
// *FromUI operations and the parameters); the editor side implements the calls that reach the editor
// (values and open/close). Everything here runs on the main thread.
class IEditorDelegate
{
public:
  virtual ~IEditorDelegate() = default;

  // The parameters the editor's controls bind to; null for an index out of range.
  virtual IParam* GetParam(int paramIdx) = 0;
  virtual const IParam* GetParam(int paramIdx) const = 0;
  virtual int NParams() const = 0;

  // The editor is about to open / close.
  virtual void OnUIOpen() {}
  virtual void OnUIClose() {}

  // A parameter value for the controls bound to paramIdx (from the host, MIDI or a state restore).
  virtual void SendParameterValueFromDelegate(int paramIdx, double value, bool normalized)
  {
    (void)paramIdx;
    (void)value;
    (void)normalized;
  }

  // A user edit in the editor: gesture begin, value changes (normalised), gesture end.
  virtual void BeginInformHostOfParamChangeFromUI(int paramIdx) { (void)paramIdx; }
  virtual void SendParameterValueFromUI(int paramIdx, double normalizedValue)
  {
    (void)paramIdx;
    (void)normalizedValue;
  }
  virtual void EndInformHostOfParamChangeFromUI(int paramIdx) { (void)paramIdx; }
};
} // namespace iplug
