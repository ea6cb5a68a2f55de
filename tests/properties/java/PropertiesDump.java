// What java.util.Properties reads from each file named on the command line:
// "== <file>", then one "key=value" line per key in key order, every
// character outside printable ASCII (and the backslash) as a backslash, "u"
// and four hex digits; or
// "MALFORMED" when the load refuses the file.
import java.io.FileInputStream;
import java.io.InputStreamReader;
import java.io.Reader;
import java.nio.charset.StandardCharsets;
import java.util.Properties;
import java.util.TreeSet;

public class PropertiesDump {
  static String escape(String s) {
    StringBuilder b = new StringBuilder();
    for (char c : s.toCharArray()) {
      if (c >= 0x20 && c < 0x7f && c != '\\') {
        b.append(c);
      } else {
        b.append(String.format("\\u%04x", (int) c));
      }
    }
    return b.toString();
  }

  public static void main(String[] args) throws Exception {
    StringBuilder out = new StringBuilder();
    for (String file : args) {
      out.append("== ").append(file).append('\n');
      Properties p = new Properties();
      try (Reader r = new InputStreamReader(new FileInputStream(file), StandardCharsets.UTF_8)) {
        p.load(r);
      } catch (IllegalArgumentException e) {
        out.append("MALFORMED\n");
        continue;
      }
      for (String key : new TreeSet<>(p.stringPropertyNames())) {
        out.append(escape(key)).append('=').append(escape(p.getProperty(key))).append('\n');
      }
    }
    System.out.write(out.toString().getBytes(StandardCharsets.US_ASCII));
    System.out.flush();
  }
}
